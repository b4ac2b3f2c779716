#pragma once

#include <cstdint>

#include "art/SphereRaster.h"
#include "platform/ImageData.h"

// The painters the planet descriptors name (src/state/planets), one per look. Each fills an
// equirectangular image of the requested size on the calling thread.
namespace orbiclast::painters {

void mercury(ImageData& image, uint32_t seed, const ProgressFn& progress);
void venus(ImageData& image, uint32_t seed, const ProgressFn& progress);
void mars(ImageData& image, uint32_t seed, const ProgressFn& progress);
void pluto(ImageData& image, uint32_t seed, const ProgressFn& progress);
void ceres(ImageData& image, uint32_t seed, const ProgressFn& progress);
void eris(ImageData& image, uint32_t seed, const ProgressFn& progress);

void jupiter(ImageData& image, uint32_t seed, const ProgressFn& progress);
void saturn(ImageData& image, uint32_t seed, const ProgressFn& progress);
void uranus(ImageData& image, uint32_t seed, const ProgressFn& progress);
void neptune(ImageData& image, uint32_t seed, const ProgressFn& progress);

void make(ImageData& image, uint32_t seed, const ProgressFn& progress);
void mystery(ImageData& image, uint32_t seed, const ProgressFn& progress);

// Angle in degrees between two points on the unit sphere.
float angleBetween(glm::vec3 a, glm::vec3 b);

}  // namespace orbiclast::painters
