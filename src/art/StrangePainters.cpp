// The two invented worlds: nothing in the solar system looks like them.
#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/PlanetPainters.h"
#include "art/SphereNoise.h"

namespace orbiclast::painters {
namespace {

int seedOf(uint32_t seed, int salt) {
    return static_cast<int>((seed * 131u + static_cast<uint32_t>(salt)) & 0xffff);
}

}  // namespace

// "Make": a violet crust split by glowing green veins.
void make(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 9);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float t = 0.5f + 0.5f * SphereNoise::fbm(d * 2.0f, 5, s);
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(44, 12, 70)},
                                         {0.5f, Palette::rgb(110, 34, 130)},
                                         {1.0f, Palette::rgb(176, 70, 160)}},
                                        t);
            // Veins follow the zero crossings of a warped noise: thin, branching, glowing.
            const float n = SphereNoise::fbm(SphereNoise::warp(d * 2.5f, 0.5f, 3, s + 1), 4, s + 2);
            const float vein = std::pow(1.0f - std::min(std::abs(n) * 1.2f, 1.0f), 18.0f);
            const float halo = std::pow(1.0f - std::min(std::abs(n) * 1.2f, 1.0f), 5.0f);
            c = glm::mix(c, Palette::rgb(40, 150, 90), halo * 0.5f);
            c = glm::mix(c, Palette::rgb(150, 255, 170), vein);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

// "Mystery": dark basalt tiles with molten gold seams, each tile its own shade of teal.
void mystery(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 10);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const SphereNoise::Cells cell = SphereNoise::cellular(
                SphereNoise::warp(d * 4.5f, 0.15f, 2, s), static_cast<uint32_t>(s));
            const float shade = SphereNoise::hashUnit(cell.id);
            glm::vec3 c = glm::mix(Palette::rgb(8, 26, 32), Palette::rgb(20, 86, 96), shade);
            c *= 0.8f + 0.4f * Palette::smooth(0.0f, 0.6f, cell.f1);
            const float seam = Palette::smooth(0.09f, 0.0f, cell.f2 - cell.f1);
            c = glm::mix(c, Palette::rgb(255, 196, 72), seam);
            c = glm::mix(c, Palette::rgb(255, 246, 200),
                         Palette::smooth(0.03f, 0.0f, cell.f2 - cell.f1));
            return glm::vec4(c, 1.0f);
        },
        progress);
}

}  // namespace orbiclast::painters
