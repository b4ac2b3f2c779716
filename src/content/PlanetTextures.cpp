#include "content/PlanetTextures.h"

#include <array>

#include "content/PlanetPainters.h"

namespace orbiclast {
namespace {

using Painter = void (*)(ImageData&, uint32_t, const ProgressFn&);

struct Entry {
    const char* name;
    Painter paint;  // null for Earth, which has its own path
    uint32_t version;
};

const std::array<Entry, PlanetTextures::kCount>& catalogue() {
    static const std::array<Entry, PlanetTextures::kCount> entries{{
        {"Mercury", painters::mercury, 1},
        {"Venus", painters::venus, 1},
        {"Earth", nullptr, 1},
        {"Mars", painters::mars, 1},
        {"Jupiter", painters::jupiter, 1},
        {"Saturn", painters::saturn, 1},
        {"Uran", painters::uranus, 1},
        {"Neptune", painters::neptune, 1},
        {"Pluto", painters::pluto, 1},
        {"Make", painters::make, 1},
        {"Mystery", painters::mystery, 1},
        {"Ceres", painters::ceres, 1},
        {"Eris", painters::eris, 1},
    }};
    return entries;
}

bool known(int id) {
    return id >= 0 && id < PlanetTextures::kCount;
}

}  // namespace

const char* PlanetTextures::name(int id) {
    return known(id) ? catalogue()[static_cast<size_t>(id)].name : "";
}

uint32_t PlanetTextures::version(int id) {
    return known(id) ? catalogue()[static_cast<size_t>(id)].version : 0;
}

ImageData PlanetTextures::make(int id, int width, int height, uint32_t seed,
                               const CountryOutlines* outlines, const ProgressFn& progress) {
    if (!known(id) || width < 2 || height < 1) return {};
    if (id == kEarth) return makeEarth(width, height, seed, outlines, progress).color;
    ImageData image(width, height);
    catalogue()[static_cast<size_t>(id)].paint(image, seed, progress);
    return image;
}

}  // namespace orbiclast
