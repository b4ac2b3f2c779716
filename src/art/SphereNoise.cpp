/*
 * Supplies the painters with repeatable noise: the same point and seed give the same value, and no
 * state is kept between calls. The smooth functions shift the point by an offset hashed from the
 * seed and then sample stb_perlin. The cellular and crater functions instead hash integer cells to
 * scatter points, and search the 27 cells around the sample.
 */
#include "art/SphereNoise.h"

#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace orbiclast {
namespace {

// stb_perlin repeats every 256 lattice units; seeds shift the sample far from the origin so
// variants do not share the region around it.
glm::vec3 seedOffset(int seed) {
    // Multiplying by three gives neighbouring seeds separate inputs: seed 1 hashes 4, 5 and 6,
    // seed 2 hashes 7, 8 and 9. Each axis moves by 0 to 97 units.
    const auto s = static_cast<uint32_t>(seed);
    return glm::vec3(SphereNoise::hashUnit(s * 3u + 1u), SphereNoise::hashUnit(s * 3u + 2u),
                     SphereNoise::hashUnit(s * 3u + 3u)) *
           97.0f;
}

uint32_t cellHash(int x, int y, int z, uint32_t seed) {
    // Hashing between coordinates makes their order matter, so cells such as (1, 2, 3) and (3, 2,
    // 1) get unrelated values. Negative coordinates wrap predictably in the unsigned cast.
    uint32_t h = SphereNoise::hash(static_cast<uint32_t>(x) * 0x8da6b343u ^ seed);
    h = SphereNoise::hash(h ^ (static_cast<uint32_t>(y) * 0xd8163841u));
    return SphereNoise::hash(h ^ (static_cast<uint32_t>(z) * 0xcb1ab31fu));
}

}  // namespace

uint32_t SphereNoise::hash(uint32_t x) {
    // Each step is reversible, as the multipliers are odd, so different inputs never collide. Zero
    // maps to zero.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float SphereNoise::hashUnit(uint32_t x) {
    // Only 24 bits are kept because a float holds them exactly; converting all 32 could round up
    // to 1.0 and break the half-open range.
    return static_cast<float>(hash(x) >> 8) * (1.0f / 16777216.0f);
}

float SphereNoise::perlin(glm::vec3 p, int seed) {
    p += seedOffset(seed);
    return stb_perlin_noise3_seed(p.x, p.y, p.z, 0, 0, 0, seed);
}

float SphereNoise::fbm(glm::vec3 p, int octaves, int seed, float lacunarity, float gain) {
    p += seedOffset(seed);
    float sum = 0.0f;
    float amplitude = 1.0f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        // Each octave takes its own seed, so the layers do not repeat one pattern at different
        // scales.
        sum += amplitude * stb_perlin_noise3_seed(p.x, p.y, p.z, 0, 0, 0, seed + i);
        norm += amplitude;
        amplitude *= gain;
        p *= lacunarity;
    }
    // Dividing by the summed amplitudes (1.875 for four octaves at gain 0.5) keeps the range
    // independent of the octave count. Layers rarely peak together, so 1.4 widens the result
    // again, and it may slightly pass ±1. Zero octaves return 0 instead of dividing by zero.
    return norm > 0.0f ? sum / norm * 1.4f : 0.0f;
}

float SphereNoise::ridge(glm::vec3 p, int octaves, int seed) {
    // The ridge call takes no seed, so this offset is the only thing that separates variants; the
    // same holds for turbulence.
    p += seedOffset(seed);
    return std::clamp(stb_perlin_ridge_noise3(p.x, p.y, p.z, 2.0f, 0.5f, 1.0f, octaves) * 0.5f,
                      0.0f, 1.0f);
}

float SphereNoise::turbulence(glm::vec3 p, int octaves, int seed) {
    p += seedOffset(seed);
    return std::clamp(stb_perlin_turbulence_noise3(p.x, p.y, p.z, 2.0f, 0.5f, octaves), 0.0f, 1.0f);
}

glm::vec3 SphereNoise::warp(glm::vec3 p, float amount, int octaves, int seed) {
    // Each axis needs its own seed; with a shared one, all points would shift along the same
    // diagonal.
    return p + amount * glm::vec3(fbm(p, octaves, seed + 11), fbm(p, octaves, seed + 23),
                                  fbm(p, octaves, seed + 37));
}

SphereNoise::Cells SphereNoise::cellular(glm::vec3 p, uint32_t seed) {
    // floor rather than a plain cast, which would round negative coordinates towards zero and
    // merge the cells on either side of it.
    const glm::vec3 base = glm::floor(p);
    const int bx = static_cast<int>(base.x);
    const int by = static_cast<int>(base.y);
    const int bz = static_cast<int>(base.z);
    Cells out;
    out.f1 = out.f2 = 1e9f;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t h = cellHash(bx + dx, by + dy, bz + dz, seed);
                const glm::vec3 point =
                    glm::vec3(static_cast<float>(bx + dx), static_cast<float>(by + dy),
                              static_cast<float>(bz + dz)) +
                    glm::vec3(hashUnit(h), hashUnit(h ^ 0x9e3779b9u), hashUnit(h ^ 0x7f4a7c15u));
                const float d = glm::length(point - p);
                if (d < out.f1) {
                    // The old nearest distance must move to f2 before f1 is overwritten, or the
                    // second-nearest would be lost.
                    out.f2 = out.f1;
                    out.f1 = d;
                    out.id = h;
                    out.nearest = point;
                } else if (d < out.f2) {
                    out.f2 = d;
                }
            }
        }
    }
    return out;
}

float SphereNoise::craters(glm::vec3 p, float density, uint32_t seed) {
    const glm::vec3 base = glm::floor(p);
    float relief = 0.0f;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int cx = static_cast<int>(base.x) + dx;
                const int cy = static_cast<int>(base.y) + dy;
                const int cz = static_cast<int>(base.z) + dz;
                const uint32_t h = cellHash(cx, cy, cz, seed);
                // A separate hash decides whether the cell holds a crater, independently of its
                // position and size. As hashUnit stays below 1, a density of 1 fills every cell
                // and 0 fills none.
                if (hashUnit(h ^ 0x51ed270bu) >= density) continue;
                const glm::vec3 centre =
                    glm::vec3(static_cast<float>(cx), static_cast<float>(cy),
                              static_cast<float>(cz)) +
                    glm::vec3(hashUnit(h), hashUnit(h ^ 0x9e3779b9u), hashUnit(h ^ 0x7f4a7c15u));
                // Many small craters, few large ones; a radius stays below one cell so the
                // 27-cell neighbourhood always sees every crater that reaches p.
                const float size = hashUnit(h ^ 0x2545f491u);
                // Cubing favours small radii: a size of 0.5 gives about 0.24, while the upper
                // limit is 0.9.
                const float radius = 0.15f + 0.75f * size * size * size;
                const float r = glm::length(p - centre) / radius;
                // The ejecta term reaches zero at 1.6 radii and the rim is negligible there, so
                // the cut-off leaves no visible step.
                if (r >= 1.6f) continue;
                const float bowl = r < 1.0f ? (r * r - 1.0f) : 0.0f;
                const float rim = std::exp(-(r - 1.0f) * (r - 1.0f) / 0.02f);
                const float ejecta = r >= 1.0f ? 0.25f * (1.6f - r) / 0.6f : 0.0f;
                // The centre comes to about -0.8. At r = 1 the bowl is 0 and the rim and ejecta
                // add 0.6 + 0.075. Overlapping craters sum, which is why the total is clamped
                // below.
                relief += bowl * 0.8f + rim * 0.6f + ejecta * 0.3f;
            }
        }
    }
    return std::clamp(relief, -1.0f, 1.0f);
}

}  // namespace orbiclast
