#include "assets/Sprites.h"

#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/SphereNoise.h"
#include "assets/SpriteCanvas.h"

namespace orbiclast {
namespace {

int seedOf(uint32_t seed, int salt) {
    return static_cast<int>((seed * 131u + static_cast<uint32_t>(salt)) & 0xffff);
}

float noise2(glm::vec2 p, float frequency, int octaves, int seed) {
    return SphereNoise::fbm(glm::vec3(p * frequency, 0.37f), octaves, seed);
}

}  // namespace

ImageData Sprites::ring(int width, int height, uint32_t seed) {
    ImageData image(width, height);
    const int s = seedOf(seed, 40);
    for (int x = 0; x < width; ++x) {
        const float r = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
        // Many fine ringlets on top of the broad structure.
        const float ringlets =
            0.5f + 0.5f * SphereNoise::fbm(glm::vec3(r * 60.0f, 0.5f, 0.5f), 4, s);
        float density;
        if (r < 0.22f) {
            density = 0.18f + 0.1f * ringlets;  // faint inner ring
        } else if (r < 0.6f) {
            density = 0.65f + 0.3f * ringlets;  // dense middle ring
        } else if (r < 0.66f) {
            density = 0.04f;  // the division
        } else {
            density = 0.5f + 0.25f * ringlets;                 // outer ring
            if (std::abs(r - 0.9f) < 0.008f) density = 0.05f;  // narrow gap
        }
        density *= Palette::smooth(0.0f, 0.04f, r) * Palette::smooth(1.0f, 0.96f, r);
        // Colour banded as much as the density: where the ring is opaque (over the globe) its
        // ringlets still show.
        glm::vec3 c = glm::mix(Palette::rgb(128, 112, 92), Palette::rgb(238, 224, 192),
                               Palette::smooth(0.15f, 0.9f, density));
        if (r >= 0.66f) c = glm::mix(c, Palette::rgb(200, 178, 140), 0.45f);  // tan outer ring
        c *= 0.72f + 0.4f * ringlets;
        for (int y = 0; y < height; ++y) image.setColor(x, y, glm::vec4(c, density));
    }
    return image;
}

ImageData Sprites::clouds(int width, int height, uint32_t seed, const ProgressFn& progress) {
    ImageData image(width, height);
    const int s = seedOf(seed, 41);
    SphereRaster::fill(
        image,
        [&](const SpherePixel& px) {
            const float absLat = std::abs(px.latitude);
            const float belts =
                0.35f * std::exp(-((absLat - 55.0f) / 12.0f) * ((absLat - 55.0f) / 12.0f)) +
                0.2f * std::exp(-(px.latitude / 8.0f) * (px.latitude / 8.0f)) -
                0.2f * std::exp(-((absLat - 25.0f) / 8.0f) * ((absLat - 25.0f) / 8.0f));
            const glm::vec3 q = SphereNoise::warp(px.dir * glm::vec3(2.5f, 4.0f, 2.5f), 0.7f, 3, s);
            const float n = SphereNoise::fbm(q, 6, s + 1) + belts;
            const float cover = Palette::smooth(0.05f, 0.55f, n);
            return glm::vec4(1.0f, 1.0f, 1.0f, cover * 0.9f);
        },
        progress);
    return image;
}

const char* Sprites::markerName(MarkerSprite kind) {
    switch (kind) {
        case MarkerSprite::Scorch:
            return "scorch";
        case MarkerSprite::Ice:
            return "ice";
        case MarkerSprite::Water:
            return "water";
        case MarkerSprite::LaserBurn:
            return "laser_burn";
    }
    return "";
}

ImageData Sprites::marker(MarkerSprite kind, int size, uint32_t seed) {
    SpriteCanvas canvas(size, size);
    const int s = seedOf(seed, 50 + static_cast<int>(kind));
    const glm::vec2 c(0.5f);
    switch (kind) {
        case MarkerSprite::Scorch:
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.12f * noise2(p, 6.0f, 4, s);
                const float a = Palette::smooth(0.47f, 0.2f, r);
                const glm::vec3 col = glm::mix(Palette::rgb(18, 12, 10), Palette::rgb(70, 42, 24),
                                               Palette::smooth(0.1f, 0.45f, r));
                return glm::vec4(col, a * 0.92f);
            });
            break;
        case MarkerSprite::Ice:
            // Frost: a pale even plateau with a soft edge, so marks laid along a drag merge
            // into one track, and a scatter of sparkling crystals.
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.04f * noise2(p, 7.0f, 3, s);
                const float rime = 0.5f + 0.5f * noise2(p, 16.0f, 3, s + 1);
                const float crystals = Palette::smooth(
                    0.78f, 0.92f, SphereNoise::ridge(glm::vec3(p * 26.0f, 1.3f), 2, s + 2));
                const glm::vec3 col =
                    glm::mix(Palette::rgb(128, 162, 190), Palette::rgb(176, 204, 226), rime * 0.6f);
                const glm::vec3 lit = glm::mix(col, glm::vec3(1.0f), crystals);
                const float a =
                    Palette::smooth(0.48f, 0.3f, r) * (0.5f + 0.15f * rime + 0.35f * crystals);
                return glm::vec4(lit, a);
            });
            break;
        case MarkerSprite::Water:
            // Wet ground: soil darkened by the soak, evenly, with a faint sheen; a plateau
            // with a soft edge so a drag leaves one dark track, not a stack of rings.
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.05f * noise2(p, 6.0f, 3, s);
                const float damp = 0.5f + 0.5f * noise2(p, 14.0f, 2, s + 1);
                const glm::vec3 col =
                    glm::mix(Palette::rgb(24, 20, 17), Palette::rgb(46, 40, 38), damp);
                return glm::vec4(col, Palette::smooth(0.48f, 0.3f, r) * (0.55f + 0.1f * damp));
            });
            break;
        case MarkerSprite::LaserBurn:
            // Burnt ground: evenly charred across, fading at a soft rim, so overlapping marks
            // along a drag read as one continuous burn.
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.05f * noise2(p, 8.0f, 3, s);
                const float grain = 0.5f + 0.5f * noise2(p, 22.0f, 2, s + 1);
                const glm::vec3 col =
                    glm::mix(Palette::rgb(12, 8, 6), Palette::rgb(58, 34, 18), grain * 0.7f);
                return glm::vec4(col, Palette::smooth(0.48f, 0.32f, r) * 0.9f);
            });
            break;
    }
    return canvas.take();
}

}  // namespace orbiclast
