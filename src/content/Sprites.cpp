#include "content/Sprites.h"

#include <algorithm>
#include <cmath>

#include "art/Palette.h"
#include "art/SphereNoise.h"
#include "content/SpriteCanvas.h"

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
        const glm::vec3 c =
            glm::mix(Palette::rgb(168, 150, 120), Palette::rgb(236, 222, 190),
                     Palette::smooth(0.2f, 0.9f, density) * (0.8f + 0.2f * ringlets));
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
            canvas.paint([&](glm::vec2 p) {
                const glm::vec2 d = p - c;
                const float r = glm::length(d) + 0.08f * noise2(p, 7.0f, 3, s);
                const float angle = std::atan2(d.y, d.x);
                // Six frost arms and a crackle of finer crystals.
                const float arms = std::pow(std::abs(std::cos(angle * 3.0f)), 12.0f) *
                                   Palette::smooth(0.48f, 0.1f, r);
                const float crackle = SphereNoise::ridge(glm::vec3(p * 14.0f, 1.3f), 3, s + 1);
                const float a =
                    Palette::smooth(0.45f, 0.25f, r) * (0.55f + 0.35f * crackle) + arms * 0.4f;
                const glm::vec3 col =
                    glm::mix(Palette::rgb(150, 200, 236), Palette::rgb(244, 250, 255),
                             std::clamp(crackle * 0.6f + arms, 0.0f, 1.0f));
                return glm::vec4(col, std::clamp(a, 0.0f, 0.95f));
            });
            break;
        case MarkerSprite::Water:
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.06f * noise2(p, 5.0f, 3, s);
                const float body = Palette::smooth(0.46f, 0.36f, r);
                const float ripple = 0.5f + 0.5f * std::cos(r * 55.0f);
                const glm::vec3 col =
                    glm::mix(Palette::rgb(30, 80, 170), Palette::rgb(150, 200, 250), ripple * 0.5f);
                return glm::vec4(col, body * (0.5f + 0.2f * ripple));
            });
            break;
        case MarkerSprite::LaserBurn:
            // Burnt ground: charred black in the middle, scorched brown towards a soft rim.
            canvas.paint([&](glm::vec2 p) {
                const float r = glm::length(p - c) + 0.06f * noise2(p, 8.0f, 3, s);
                const float grain = 0.5f + 0.5f * noise2(p, 22.0f, 2, s + 1);
                const glm::vec3 col =
                    glm::mix(Palette::rgb(14, 9, 6), Palette::rgb(92, 54, 26),
                             Palette::smooth(0.12f, 0.46f, r) * (0.7f + 0.3f * grain));
                return glm::vec4(col, Palette::smooth(0.48f, 0.28f, r) * 0.95f);
            });
            break;
    }
    return canvas.take();
}

}  // namespace orbiclast
