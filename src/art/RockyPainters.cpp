// Solid bodies: cratered rock and ice.
#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "art/Palette.h"
#include "art/PlanetPainters.h"
#include "art/SphereNoise.h"

namespace orbiclast::painters {
namespace {

// Masking to 16 bits keeps the noise seed non-negative and leaves room for the small offsets added
// per layer. Crater and cell calls take the raw seed instead.
int seedOf(uint32_t seed, int salt) {
    return static_cast<int>((seed * 131u + static_cast<uint32_t>(salt)) & 0xffff);
}

// Craters at three scales, strongest at the large one.
float craterRelief(glm::vec3 d, float density, uint32_t seed) {
    // Crater radii stay below 0.9 of a cell, so dividing by the frequency bounds them at about 10,
    // 4 and 1.7 degrees on the unit sphere. The weights sum to 1.1, so the result can slightly
    // pass ±1 and callers scale or clamp it. It uses up seed to seed + 2.
    return SphereNoise::craters(d * 5.0f, density, seed) * 0.55f +
           SphereNoise::craters(d * 13.0f, density, seed + 1) * 0.35f +
           SphereNoise::craters(d * 31.0f, density * 0.8f, seed + 2) * 0.2f;
}

}  // namespace

float angleBetween(glm::vec3 a, glm::vec3 b) {
    // Both vectors must have unit length. Rounding can still push their dot product just past 1,
    // where acos would return NaN, hence the clamp.
    return std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)) / SphereRaster::kDegToRad;
}

void mercury(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 0);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float tone = 0.5f + 0.35f * SphereNoise::fbm(d * 2.5f, 5, s);
            const float relief = craterRelief(d, 0.75f, seed);
            const float grain = SphereNoise::fbm(d * 40.0f, 2, s + 1) * 0.04f;
            // Neutral tone (0.5) on flat ground gives 0.3 + 0.2 = 0.5, the middle stop. A relief
            // of -1 lowers that to 0.22 and +1 raises it to 0.78.
            const float b = std::clamp(tone * 0.6f + 0.2f + relief * 0.28f + grain, 0.0f, 1.0f);
            const glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(52, 50, 48)},
                                               {0.5f, Palette::rgb(128, 124, 118)},
                                               {1.0f, Palette::rgb(212, 206, 196)}},
                                              b);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void venus(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 1);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            // Squeezed along the axis: the thick cloud deck streams in broad zonal bands.
            const glm::vec3 p = px.dir * glm::vec3(1.6f, 5.0f, 1.6f);
            // The colour noise and the swirl both sample the warped point q, so the fine swirls
            // follow the same distortion as the broad clouds.
            const glm::vec3 q = SphereNoise::warp(p, 0.9f, 3, s);
            const float t = 0.5f + 0.45f * SphereNoise::fbm(q, 5, s + 2);
            // Turbulence is never negative, so it can only brighten. The 0.1 subtracted in the
            // ramp argument offsets this, cancelling it exactly at a swirl of 0.4.
            const float swirl = SphereNoise::turbulence(q * 2.0f, 4, s + 3);
            const glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(176, 134, 70)},
                                               {0.45f, Palette::rgb(222, 190, 122)},
                                               {0.75f, Palette::rgb(240, 220, 160)},
                                               {1.0f, Palette::rgb(252, 244, 214)}},
                                              std::clamp(t + swirl * 0.25f - 0.1f, 0.0f, 1.0f));
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void mars(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 3);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float t = 0.5f + 0.5f * SphereNoise::fbm(d * 2.2f, 6, s);
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(120, 52, 28)},
                                         {0.5f, Palette::rgb(182, 92, 50)},
                                         {1.0f, Palette::rgb(222, 150, 96)}},
                                        t);
            // Dark basaltic plains, mostly in one hemisphere band.
            const float maria = Palette::smooth(
                0.05f, 0.4f, SphereNoise::fbm(d * 1.4f, 5, s + 1) - 0.35f * std::abs(d.y - 0.1f));
            // The mask subtracts 0.35 times the distance of d.y from 0.1, so the plains favour a
            // belt centred about 6 degrees north and thin out towards the poles. The factor 0.8
            // lets some of the ground colour through.
            c = glm::mix(c, Palette::rgb(74, 44, 34), maria * 0.8f);
            // The relief scales the colour rather than adding to it, so bowls darken and rims
            // brighten both plains and highlands. The offset of 10 gives these craters seeds of
            // their own.
            c *= 1.0f + craterRelief(d, 0.3f, seed + 10) * 0.18f;
            // Polar caps of frost, the northern one larger, with ragged edges.
            const float edge = SphereNoise::fbm(d * 9.0f, 3, s + 2) * 4.0f;
            // The noise shifts the latitude by up to roughly 4 degrees, which frays the edge. At
            // 70 degrees north with a shift of 3, the smooth step at 73 gives about 0.74. Both
            // branches are 0 near the equator, so switching between them leaves no line. The caps
            // are mixed in last and cover plains and craters.
            const float cap = px.latitude > 0.0f
                                  ? Palette::smooth(71.0f, 74.0f, px.latitude + edge)
                                  : Palette::smooth(76.0f, 79.0f, -px.latitude + edge);
            c = glm::mix(c, Palette::rgb(244, 240, 236), cap);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void pluto(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 8);
    // The bright nitrogen plain: two lobes side by side, a heart seen from afar.
    const glm::vec3 lobeA = SphereRaster::direction(-8.0f, 25.0f);
    // The lobe centres are computed once here, outside the per-pixel lambda, which captures them
    // by reference. That is sound because fill finishes before this function returns.
    const glm::vec3 lobeB = SphereRaster::direction(13.0f, 18.0f);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float t = 0.5f + 0.5f * SphereNoise::fbm(d * 3.0f, 5, s);
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(150, 118, 88)},
                                         {0.5f, Palette::rgb(200, 174, 140)},
                                         {1.0f, Palette::rgb(230, 214, 188)}},
                                        t);
            // A dark reddish belt along the equator, broken by the plain.
            const float belt = Palette::smooth(
                22.0f, 8.0f,
                std::abs(px.latitude + 5.0f) + SphereNoise::fbm(d * 5.0f, 4, s + 1) * 14.0f);
            // The belt is centred on 5 degrees south: full within 8 degrees of that line and gone
            // beyond 22, with noise of about 14 degrees tearing its edges.
            c = glm::mix(c, Palette::rgb(96, 50, 34), belt * 0.85f);
            // Measured in degrees, because it is added to the angular distance from each lobe
            // centre to roughen the shoreline.
            const float wobble = SphereNoise::fbm(d * 8.0f, 3, s + 2) * 3.0f;
            // Taking the maximum joins the lobes into one shape; a sum would exceed 1 where they
            // overlap.
            const float plain =
                std::max(Palette::smooth(24.0f, 20.0f, angleBetween(d, lobeA) + wobble),
                         Palette::smooth(19.0f, 15.0f, angleBetween(d, lobeB) + wobble));
            const SphereNoise::Cells cell = SphereNoise::cellular(d * 22.0f, seed);
            // The two distances are equal on the border between cells, so the difference is 0
            // there and grows inwards. The borders get the darker ice and the interiors the
            // brighter.
            const float cells = cell.f2 - cell.f1;
            const glm::vec3 ice = glm::mix(Palette::rgb(222, 214, 200), Palette::rgb(250, 246, 238),
                                           Palette::smooth(0.0f, 0.25f, cells));
            c = glm::mix(c, ice, plain);
            // The factor 1 - plain fades the craters out over the ice. It comes after the ice mix,
            // so it needs this weight to leave the plain smooth.
            c *= 1.0f + SphereNoise::craters(d * 12.0f, 0.25f, seed + 3) * 0.12f * (1.0f - plain);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void ceres(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 11);
    const glm::vec3 spot = SphereRaster::direction(-120.0f, 20.0f);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float tone = 0.5f + 0.4f * SphereNoise::fbm(d * 3.0f, 5, s);
            const float relief = craterRelief(d, 0.8f, seed + 20);
            // Neutral tone on flat ground lands on 0.5, the middle stop, and relief moves it by
            // about 0.3 either way.
            const float b = std::clamp(tone * 0.5f + 0.25f + relief * 0.3f, 0.0f, 1.0f);
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(34, 33, 32)},
                                         {0.5f, Palette::rgb(74, 72, 70)},
                                         {1.0f, Palette::rgb(132, 128, 124)}},
                                        b);
            // Salt deposits shine in one young crater.
            const float a = angleBetween(d, spot);
            // The deposit is solid within 1.2 degrees of the spot and gone by 2.2. The noise,
            // about a degree either way, makes its outline irregular.
            const float salt =
                Palette::smooth(2.2f, 1.2f, a + SphereNoise::fbm(d * 60.0f, 2, s + 1));
            c = glm::mix(c, Palette::rgb(240, 240, 236), salt);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void eris(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 12);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const glm::vec3 d = px.dir;
            const float t = 0.5f + 0.5f * SphereNoise::fbm(d * 2.5f, 5, s);
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(186, 196, 210)},
                                         {0.6f, Palette::rgb(226, 232, 240)},
                                         {1.0f, Palette::rgb(250, 252, 255)}},
                                        t);
            const float streak = SphereNoise::ridge(d * glm::vec3(3.0f, 9.0f, 3.0f), 4, s + 1);
            // Squaring keeps the strong crests and suppresses weak ones: a streak of 0.5 mixes in
            // only 0.25 * 0.35, or about 9 percent.
            c = glm::mix(c, Palette::rgb(170, 182, 204), streak * streak * 0.35f);
            // Craters alter brightness by at most 7 percent, so they stay faint beside the
            // streaks.
            c *= 1.0f + SphereNoise::craters(d * 9.0f, 0.2f, seed + 30) * 0.07f;
            return glm::vec4(c, 1.0f);
        },
        progress);
}

}  // namespace orbiclast::painters
