#pragma once

#include <cstdint>

#include "art/SphereRaster.h"
#include "assets/CountryOutlines.h"
#include "platform/ImageData.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

// The planet textures, by planet id, each made by its painter in PlanetList. Each is an
// equirectangular map (u = (longitude + 180) / 360, v = (latitude + 90) / 180, row 0 at the
// south pole) painted from 3D noise sampled on the unit sphere, so it is seamless at longitude
// ±180 and free of polar pinching. Output depends only on the arguments: the same id, size and
// seed give the same bytes on every run and thread count.
class PlanetTextures {
public:
    static constexpr int kCount = PlanetList::kCount;
    static constexpr int kEarth = PlanetList::kEarth;  // painted from the country outlines
    static constexpr int kSaturn = PlanetList::kRinged;
    static constexpr uint32_t kDefaultSeed = 7;

    static const char* name(int id);  // the catalogue name, "" for an unknown id
    // Bumped whenever the painter of `id` changes its output, so cached copies are replaced;
    // 0 for an unknown id.
    static uint32_t version(int id);

    // Paints planet `id` at width x height (width = 2 x height keeps pixels square at the
    // equator). `outlines` is read for Earth only; without it Earth gets invented continents.
    // An unknown id or a size below 2 x 1 gives an empty image. Runs on the calling thread.
    static ImageData make(int id, int width, int height, uint32_t seed = kDefaultSeed,
                          const CountryOutlines* outlines = nullptr,
                          const ProgressFn& progress = {});

    struct Earth {
        ImageData color;
        ImageData oceanMask;  // red channel 255 on water, 0 on land (for the ocean highlight)
    };
    static Earth makeEarth(int width, int height, uint32_t seed, const CountryOutlines* outlines,
                           const ProgressFn& progress = {});
};

}  // namespace orbiclast
