#pragma once

#include <cstdint>

#include "art/SphereRaster.h"
#include "platform/ImageData.h"

namespace orbiclast {

// Damage markers, in the order of the tools that leave them.
enum class MarkerSprite { Scorch, Ice, Water, LaserBurn };

// The transparent decorations: Saturn's ring, the cloud layer and the damage-marker sprites.
// All are straight-alpha RGBA, deterministic for given arguments, made on the calling thread.
class Sprites {
public:
    static constexpr int kMarkerCount = 4;
    static constexpr uint32_t kVersion = 6;  // bumped when any sprite's output changes

    // Saturn's ring as a strip: u runs from the inner edge (0) to the outer edge (1), every
    // row is the same. Alpha carries the density: faint inner ring, dense bright middle ring,
    // the dark division, the outer ring with its narrow gap.
    static ImageData ring(int width = 1024, int height = 8, uint32_t seed = 7);

    // The cloud layer: white, alpha = cloud cover, equirectangular like the planet textures
    // and seamless on the sphere. Cover is densest in the storm belts around 50-60 degrees and
    // along the equator.
    static ImageData clouds(int width, int height, uint32_t seed = 7,
                            const ProgressFn& progress = {});

    // A square marker sprite, soft-edged, centred, transparent in the corners.
    static ImageData marker(MarkerSprite kind, int size = 128, uint32_t seed = 7);
    static const char* markerName(MarkerSprite kind);
};

}  // namespace orbiclast
