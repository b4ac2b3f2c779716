// Earth: land and sea from the country outlines, coloured by climate.
#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/SphereNoise.h"
#include "assets/LandMask.h"
#include "assets/PlanetTextures.h"

namespace orbiclast {
namespace {

// Coasts are rasterised at twice the texture size and averaged, so they are anti-aliased.
constexpr int kSupersample = 2;

// Without outlines Earth still gets plausible continents, invented from noise.
LandMask inventContinents(int width, int height, int seed) {
    LandMask mask;
    mask.width = width;
    mask.height = height;
    mask.land.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Noise is sampled by direction on the sphere, so the invented coasts meet at the left
            // and right edges of the map.
            const glm::vec3 d = SphereRaster::direction(SphereRaster::longitudeOfColumn(x, width),
                                                        SphereRaster::latitudeOfRow(y, height));
            mask.land[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)] = SphereNoise::fbm(d * 1.6f, 6, seed) > 0.12f ? 1 : 0;
        }
    }
    return mask;
}

// Distance in cells from each cell to open water along its row, looking east (`east` true)
// or west, wrapping at ±180, capped at `limit`. `open` marks water wide enough to feed rain.
std::vector<float> rowDistanceToSea(const std::vector<uint8_t>& open, int w, int h, bool east,
                                    float limit) {
    std::vector<float> out(open.size(), limit);
    for (int y = 0; y < h; ++y) {
        float run = limit;
        // Two laps so that cells near the wrap see the water on the other side.
        for (int lap = 0; lap < 2; ++lap) {
            for (int i = 0; i < w; ++i) {
                // The walk goes against the direction looked in, so the run counts steps from the
                // last water passed. With w = 4, water in column 0 and `east` true, the first lap
                // leaves column 3 at the limit; the second enters it from column 0 and gives 1.
                const int x = east ? w - 1 - i : i;
                const size_t k =
                    static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
                run = open[k] ? 0.0f : std::min(run + 1.0f, limit);
                out[k] = std::min(out[k], run);
            }
        }
    }
    return out;
}

// Separable box blur, wrapping in x and clamping in y.
void blur(std::vector<float>& field, int w, int h, int rx, int ry) {
    // The row pass writes to a copy because each sum needs unblurred neighbours. Adding w before
    // the modulo keeps the index non-negative as long as rx is at most w.
    std::vector<float> tmp(field.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int i = -rx; i <= rx; ++i)
                sum += field[static_cast<size_t>(y * w + (x + i + w) % w)];
            tmp[static_cast<size_t>(y * w + x)] = sum / static_cast<float>(2 * rx + 1);
        }
    }
    // Rows past the top or bottom repeat the edge row, so the divisor stays 2 * ry + 1.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float sum = 0.0f;
            for (int j = -ry; j <= ry; ++j)
                sum += tmp[static_cast<size_t>(std::clamp(y + j, 0, h - 1) * w + x)];
            field[static_cast<size_t>(y * w + x)] = sum / static_cast<float>(2 * ry + 1);
        }
    }
}

// `windwardDeg`: how far open water lies upwind (east under the trade winds, either side in the
// middle latitudes): air that crossed much land has rained out.
glm::vec3 landColor(const SpherePixel& px, float windwardDeg, int s) {
    const glm::vec3 d = px.dir;
    const float absLat = std::abs(px.latitude);
    // About 1 at the equator and 0 at the poles, 0.5 at 45 degrees, with noise to roughen the zone
    // borders.
    const float temperature = 1.0f - absLat / 90.0f + 0.05f * SphereNoise::fbm(d * 4.0f, 3, s);
    // Deserts peak at 24 degrees and fade to 1/e of that at 14 and 34, and only where the sea
    // upwind is far.
    const float subtropic = (absLat - 24.0f) / 10.0f;
    const float desertBelt =
        0.55f * std::exp(-subtropic * subtropic) * Palette::smooth(3.0f, 18.0f, windwardDeg);
    const float continental = 0.008f * std::min(windwardDeg, 30.0f) *
                              Palette::smooth(30.0f, 38.0f, absLat) *
                              Palette::smooth(0.28f, 0.45f, temperature);
    // At 24 degrees, noise aside, a place far from upwind water gets about 0.55 - 0.55 = 0, below
    // the 0.15 where the ground counts as fully dry; beside the water it keeps about 0.55, above
    // the 0.4 that counts as fully wet.
    const float moisture = 0.55f + 0.3f * SphereNoise::fbm(d * 2.2f, 5, s + 1) +
                           0.25f * std::exp(-(px.latitude / 12.0f) * (px.latitude / 12.0f)) -
                           desertBelt - continental;

    const glm::vec3 rainforest = Palette::rgb(22, 78, 28);
    const glm::vec3 forest = Palette::rgb(52, 104, 44);
    const glm::vec3 boreal = Palette::rgb(38, 72, 44);
    const glm::vec3 steppe = Palette::rgb(146, 148, 80);
    const glm::vec3 desert = glm::mix(Palette::rgb(214, 184, 124), Palette::rgb(196, 150, 96),
                                      0.5f + 0.5f * SphereNoise::fbm(d * 6.0f, 3, s + 2));
    const glm::vec3 tundra = Palette::rgb(128, 124, 100);
    const glm::vec3 ice = Palette::rgb(238, 243, 250);

    // Both branches give plain forest at 0.75, so the switch leaves no visible edge.
    glm::vec3 wet = temperature > 0.75f
                        ? glm::mix(forest, rainforest, Palette::smooth(0.75f, 0.85f, temperature))
                        : glm::mix(boreal, forest, Palette::smooth(0.38f, 0.55f, temperature));
    const glm::vec3 dry = glm::mix(steppe, desert, Palette::smooth(0.4f, 0.7f, temperature));
    glm::vec3 c = glm::mix(dry, wet, Palette::smooth(0.15f, 0.4f, moisture));
    // The higher value comes first in these edges, so the weight grows as it gets colder. Without
    // noise, tundra takes over between about 62 and 68 degrees, and the northern ice between about
    // 68 and 73.
    c = glm::mix(c, tundra, Palette::smooth(0.31f, 0.25f, temperature));
    // Antarctica is ice to the coast; in the north the ice gives way to tundra.
    const float iceCap = px.latitude < -60.0f ? 1.0f : Palette::smooth(0.24f, 0.19f, temperature);
    c = glm::mix(c, ice, iceCap);
    // Relief: mountain ranges read as darker ridges.
    c *= 0.9f + 0.14f * SphereNoise::fbm(d * 18.0f, 4, s + 3) -
         0.1f * SphereNoise::ridge(d * 5.0f, 4, s + 4);
    return c;
}

glm::vec3 seaColor(const SpherePixel& px, float offshoreDeg, int s) {
    const glm::vec3 d = px.dir;
    const float depth =
        Palette::smooth(0.0f, 3.0f, offshoreDeg + 2.5f * SphereNoise::fbm(d * 5.0f, 4, s + 5));
    glm::vec3 c = glm::mix(Palette::rgb(30, 96, 132), Palette::rgb(10, 36, 88), depth);
    c *= 0.94f + 0.1f * SphereNoise::fbm(d * 3.0f, 4, s + 6);
    const float absLat = std::abs(px.latitude);
    // Sea ice starts at 78 degrees in the north but at 70 in the south, and noise breaks up its
    // edge.
    const float seaIce =
        px.latitude > 0.0f
            ? Palette::smooth(78.0f, 82.0f, absLat + 3.0f * SphereNoise::fbm(d * 8.0f, 3, s + 7))
            : Palette::smooth(70.0f, 74.0f, absLat + 3.0f * SphereNoise::fbm(d * 8.0f, 3, s + 7));
    return glm::mix(c, Palette::rgb(222, 232, 242), seaIce);
}

}  // namespace

// Builds the colour map and the ocean mask in an order that matters: coverage, then coast
// distance, then distance to upwind water, then colours that read all three. A null `outlines`
// falls back to invented continents, and a width below 2 or a height below 1 returns without
// painting.
PlanetTextures::Earth PlanetTextures::makeEarth(int width, int height, uint32_t seed,
                                                const CountryOutlines* outlines,
                                                const ProgressFn& progress) {
    Earth earth;
    if (width < 2 || height < 1) return earth;
    // Sixteen bits keep s small and non-negative, so adding the noise offsets can't overflow an
    // int.
    const int s = static_cast<int>((seed * 131u + 2u) & 0xffff);

    const int fineW = width * kSupersample;
    const int fineH = height * kSupersample;
    const LandMask fine =
        outlines ? LandMask::rasterize(*outlines, fineW, fineH) : inventContinents(fineW, fineH, s);
    LandMask mask;
    mask.width = width;
    mask.height = height;
    mask.land.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::vector<float> coverage(mask.land.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int count = 0;
            for (int j = 0; j < kSupersample; ++j)
                for (int i = 0; i < kSupersample; ++i)
                    count += fine.isLand(x * kSupersample + i, y * kSupersample + j) ? 1 : 0;
            const size_t k =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // Four samples give steps of a quarter. Coverage blends the colours, while the mask
            // needs a yes or no: two land samples of four make it land.
            coverage[k] = static_cast<float>(count) / (kSupersample * kSupersample);
            mask.land[k] = coverage[k] >= 0.5f ? 1 : 0;
        }
    }
    if (progress) progress(0.1f);

    // Distances are counted in cells and thresholds in degrees; at width 3600 a cell is 0.1
    // degrees, so 20 degrees become 200 cells.
    const float degPerPixel = 360.0f / static_cast<float>(width);
    const std::vector<float> distance = mask.coastDistance(20.0f / degPerPixel);
    // Narrow seas (the Red Sea, the Gulf) bring little rain: only water 1.5 degrees or more
    // from any coast counts.
    std::vector<uint8_t> open(mask.land.size());
    for (size_t k = 0; k < open.size(); ++k)
        open[k] = !mask.land[k] && distance[k] * degPerPixel >= 1.5f ? 1 : 0;
    // 40 degrees lies beyond the 30 at which landColor stops reacting to distance.
    const float windLimit = 40.0f / degPerPixel;
    const std::vector<float> seaEast = rowDistanceToSea(open, width, height, true, windLimit);
    const std::vector<float> seaWest = rowDistanceToSea(open, width, height, false, windLimit);
    std::vector<float> windward(open.size());
    for (int y = 0; y < height; ++y) {
        const float westerlies =
            Palette::smooth(28.0f, 36.0f, std::abs(SphereRaster::latitudeOfRow(y, height)));
        for (int x = 0; x < width; ++x) {
            const size_t k =
                static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            // Below 28 degrees only the east side counts, above 36 the nearer side. At a weight of
            // 0.5, 20 degrees east and 4 west give 20 + (4 - 20) * 0.5 = 12.
            windward[k] =
                (seaEast[k] + (std::min(seaEast[k], seaWest[k]) - seaEast[k]) * westerlies) *
                degPerPixel;
        }
    }
    // Rows alone would streak: smooth over a few degrees.
    const int radius = std::max(1, static_cast<int>(2.0f / degPerPixel));
    // The blur is twice as tall as wide because each row was measured on its own: at width 3600 it
    // reaches about 20 cells sideways and 40 up and down.
    blur(windward, width, height, radius, radius * 2);

    // The mask must have its size before the fill, because the colour callback writes to it as
    // well.
    earth.color = ImageData(width, height);
    earth.oceanMask = ImageData(width, height);
    SphereRaster::fill(
        earth.color,
        [&](const SpherePixel& px) {
            const size_t k =
                static_cast<size_t>(px.y) * static_cast<size_t>(width) + static_cast<size_t>(px.x);
            const float fromCoast = distance[k] * degPerPixel;
            const float land = coverage[k];
            glm::vec3 c(0.0f);
            if (land > 0.0f) c += land * landColor(px, windward[k], s);
            // The distance of a cell counted as land is not an offshore one, so its share of sea
            // is painted as if right at the shore.
            if (land < 1.0f) c += (1.0f - land) * seaColor(px, mask.land[k] ? 0.0f : fromCoast, s);
            const uint8_t water = ImageData::toByte(1.0f - land);
            uint8_t* m = earth.oceanMask.pixel(px.x, px.y);
            m[0] = m[1] = m[2] = water;
            m[3] = 255;
            return glm::vec4(c, 1.0f);
        },
        [&](float f) {
            // The fill takes the remaining nine tenths: half done reports 0.55.
            if (progress) progress(0.1f + 0.9f * f);
        });
    return earth;
}

}  // namespace orbiclast
