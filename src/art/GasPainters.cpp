// Giant planets: zonal bands whose edges are torn by turbulence, and long-lived storms.
#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/PlanetPainters.h"
#include "art/SphereNoise.h"

namespace orbiclast::painters {
namespace {

// The product wraps in unsigned arithmetic and the mask keeps 16 bits, so the result lies in 0 to
// 65535. It is never negative, and adding small layer offsets such as s + 3 cannot overflow. Seed
// 1 with salt 4 gives 135.
int seedOf(uint32_t seed, int salt) {
    return static_cast<int>((seed * 131u + static_cast<uint32_t>(salt)) & 0xffff);
}

// Latitude displaced by turbulence, so band edges ripple and curl.
float turbulentLatitude(const SpherePixel& px, float amount, int seed) {
    // Scaling y by 9 against 3 makes the noise change faster towards the poles than along a
    // parallel, so the ripples stretch east to west.
    const glm::vec3 q = SphereNoise::warp(px.dir * glm::vec3(3.0f, 9.0f, 3.0f), 0.5f, 3, seed);
    // The noise is roughly in [-1, 1], so `amount` is about the largest shift in degrees. The sum
    // may pass 90, which is harmless to callers that only feed it to sines.
    return px.latitude + amount * SphereNoise::fbm(q, 4, seed + 1);
}

// An oval storm: 1 at the centre, 0 outside `radius` degrees (stretched `aspect` times in
// longitude); `ring` is a swirl pattern inside.
struct Storm {
    float strength = 0.0f;
    float ring = 0.0f;
};
Storm storm(const SpherePixel& px, float lon, float lat, float radius, float aspect) {
    // Takes the short way round the globe. Both longitudes lie within ±180, so one correction is
    // enough: a pixel at 170 and a storm at -150 differ by 320, which becomes -40.
    float dlon = px.longitude - lon;
    if (dlon > 180.0f) dlon -= 360.0f;
    if (dlon < -180.0f) dlon += 360.0f;
    // A degree of longitude shrinks with the cosine of latitude, so without this factor storms
    // would narrow towards the poles.
    const float dx = dlon * std::cos(px.latitude * SphereRaster::kDegToRad) / aspect;
    const float dy = px.latitude - lat;
    const float r = std::sqrt(dx * dx + dy * dy) / radius;
    Storm s;
    // The edges are given in descending order, so the curve falls: 1 up to r = 0.75, 0.5 at r =
    // 0.875 and 0 from r = 1.
    s.strength = Palette::smooth(1.0f, 0.75f, r);
    // atan2 jumps by a full turn due west of the centre. The cosine hides that jump only while the
    // angle's multiplier is a whole number. The pattern does not fade outside the storm, so
    // callers must weight it by `strength`.
    s.ring = 0.5f + 0.5f * std::cos(r * 14.0f + std::atan2(dy, dx) * 1.0f);
    return s;
}

}  // namespace

// The seed changes only the noise; storm positions are fixed. Storms are mixed in after the
// mottling and measured from the true latitude, so turbulence neither streaks nor bends them.
void jupiter(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 4);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const float lat = turbulentLatitude(px, 6.0f, s);
            // The sines below expect radians. Pole to pole spans pi, so a factor of 13 gives six
            // and a half belt and zone cycles.
            const float rad = lat * SphereRaster::kDegToRad;
            // Pale zones and brown belts of uneven width.
            const float zone = 0.5f + 0.5f * std::sin(rad * 13.0f + 0.8f * std::sin(rad * 4.0f));
            const float hue = 0.5f + 0.5f * std::sin(rad * 5.0f + 1.3f);
            const glm::vec3 belt =
                glm::mix(Palette::rgb(150, 92, 58), Palette::rgb(196, 140, 96), hue);
            const glm::vec3 light =
                glm::mix(Palette::rgb(236, 222, 196), Palette::rgb(226, 200, 160), hue);
            // Values of `zone` below 0.3 are pure belt and above 0.7 pure zone, which leaves flat
            // bands with narrow transitions.
            glm::vec3 c = glm::mix(belt, light, Palette::smooth(0.3f, 0.7f, zone));
            c *= 0.9f +
                 0.2f * SphereNoise::fbm(SphereNoise::warp(px.dir * glm::vec3(5.0f, 26.0f, 5.0f),
                                                           0.6f, 2, s + 3),
                                         5, s + 2);
            const Storm red = storm(px, -60.0f, -22.0f, 10.0f, 1.8f);
            c = glm::mix(c,
                         glm::mix(Palette::rgb(180, 74, 46), Palette::rgb(214, 120, 82), red.ring),
                         red.strength);
            // Centres fall at -150, -70, 10 and 90 degrees, which leaves a wider gap of 120
            // degrees across the seam.
            for (int i = 0; i < 4; ++i) {
                const Storm oval =
                    storm(px, -150.0f + 80.0f * static_cast<float>(i), -36.0f, 3.0f, 1.5f);
                c = glm::mix(c, Palette::rgb(246, 240, 230), oval.strength);
            }
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void saturn(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 5);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const float lat = turbulentLatitude(px, 1.5f, s);
            const float rad = lat * SphereRaster::kDegToRad;
            const float band = 0.5f + 0.5f * std::sin(rad * 19.0f + 0.6f * std::sin(rad * 3.0f));
            const float broad = 0.5f + 0.5f * std::sin(rad * 6.0f);
            // The weights 0.6 and 0.4 sum to 1, so the fine and broad waves together stay within
            // the ramp's range of 0 to 1.
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(184, 150, 96)},
                                         {0.5f, Palette::rgb(218, 190, 132)},
                                         {1.0f, Palette::rgb(240, 222, 170)}},
                                        band * 0.6f + broad * 0.4f);
            c *= 0.95f + 0.1f * SphereNoise::fbm(px.dir * glm::vec3(5.0f, 30.0f, 5.0f), 3, s + 1);
            // The hexagonal jet around the north pole.
            const float polar = 90.0f - px.latitude;
            // Adding 360 keeps fmod's argument positive, since fmod keeps the sign of its input.
            // The result is the angle from the middle of a 60-degree side: longitude -50 gives
            // 310, then 10, then -20.
            const float sector = std::fmod(px.longitude + 360.0f, 60.0f) - 30.0f;
            // Dividing by the cosine traces a straight side in polar coordinates. As 0.866 is cos
            // 30, the corners lie 13 degrees from the pole and the middles of the sides about
            // 11.3.
            const float hexRadius = 13.0f / std::cos(sector * SphereRaster::kDegToRad) * 0.866f;
            c = glm::mix(c, Palette::rgb(120, 130, 132),
                         Palette::smooth(hexRadius + 1.0f, hexRadius - 1.0f, polar) * 0.7f);
            // A pale storm, cream rather than white and soft-edged, so that near the limb it
            // reads as weather and not as a glint of light.
            const Storm pale = storm(px, -50.0f, 38.0f, 6.0f, 3.0f);
            // The swirl moves the mix only between 0.4 and 0.55 at full strength, so the bands
            // still show through.
            c = glm::mix(c, Palette::rgb(242, 228, 190),
                         pale.strength * (0.4f + 0.15f * pale.ring));
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void uranus(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 6);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const float rad = turbulentLatitude(px, 1.0f, s) * SphereRaster::kDegToRad;
            const float band = 0.5f + 0.5f * std::sin(rad * 9.0f);
            glm::vec3 c = glm::mix(Palette::rgb(150, 206, 214), Palette::rgb(172, 222, 228), band);
            // Descending edges again: the brightening starts at 55 degrees south and is complete
            // at 80.
            c = glm::mix(c, Palette::rgb(206, 238, 240),
                         Palette::smooth(-55.0f, -80.0f, px.latitude));
            c *= 0.98f + 0.04f * SphereNoise::fbm(px.dir * 6.0f, 3, s + 1);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

void neptune(ImageData& image, uint32_t seed, const ProgressFn& progress) {
    const int s = seedOf(seed, 7);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const float rad = turbulentLatitude(px, 2.5f, s) * SphereRaster::kDegToRad;
            const float band = 0.5f + 0.5f * std::sin(rad * 11.0f + 0.7f * std::sin(rad * 3.0f));
            glm::vec3 c = Palette::ramp({{0.0f, Palette::rgb(22, 46, 128)},
                                         {0.5f, Palette::rgb(40, 78, 182)},
                                         {1.0f, Palette::rgb(70, 112, 214)}},
                                        band);
            // Only `strength` is used here, so this storm is a plain dark oval without a swirl.
            const Storm dark = storm(px, 30.0f, -20.0f, 6.0f, 1.8f);
            c = glm::mix(c, Palette::rgb(14, 24, 80), dark.strength * 0.9f);
            // Bright methane clouds drawn out along the bands, in patches.
            const float n = SphereNoise::fbm(
                SphereNoise::warp(px.dir * glm::vec3(2.0f, 16.0f, 2.0f), 0.25f, 2, s + 1), 4,
                s + 2);
            const float streak = Palette::smooth(0.15f, 0.45f, n);
            const float patches =
                Palette::smooth(-0.1f, 0.3f, SphereNoise::fbm(px.dir * 3.0f, 3, s + 3));
            // A product, so a cloud needs both a streak and a patch; either one at zero leaves the
            // bands bare.
            c = glm::mix(c, Palette::rgb(226, 236, 250), streak * patches * 0.9f);
            return glm::vec4(c, 1.0f);
        },
        progress);
}

}  // namespace orbiclast::painters
