#pragma once

#include <cstdint>
#include <glm/vec3.hpp>

namespace orbiclast {

// Noise sampled at points of 3D space, so a texture that samples it at each pixel's point on the
// unit sphere has no seam at longitude ±180 and no pinch at the poles. Thin wrappers over
// stb_perlin plus a cellular (Worley) function of our own. All functions are pure and
// thread-safe; `seed` picks an independent variant.
class SphereNoise {
public:
    // Perlin noise, roughly in [-1, 1].
    static float perlin(glm::vec3 p, int seed = 0);
    // Sum of `octaves` Perlin layers (frequency x lacunarity, amplitude x gain per layer),
    // normalised to roughly [-1, 1].
    static float fbm(glm::vec3 p, int octaves, int seed = 0, float lacunarity = 2.0f,
                     float gain = 0.5f);
    // Sharp crests where the noise crosses zero, in [0, 1].
    static float ridge(glm::vec3 p, int octaves, int seed = 0);
    // Billowy sum of |noise|, in [0, 1].
    static float turbulence(glm::vec3 p, int octaves, int seed = 0);
    // Distorts p by a low-frequency vector noise: swirls for clouds and gas bands.
    static glm::vec3 warp(glm::vec3 p, float amount, int octaves = 3, int seed = 0);

    // Nearest and second-nearest distances to feature points scattered one per unit cell.
    struct Cells {
        float f1 = 0.0f;
        float f2 = 0.0f;
        uint32_t id = 0;  // hash of the nearest point's cell, stable per cell
        glm::vec3 nearest{0.0f};
    };
    static Cells cellular(glm::vec3 p, uint32_t seed = 0);

    // Relief of a crater field at p: negative inside bowls, positive on rims, 0 between.
    // `density` in [0, 1] is the share of cells that hold a crater; radii vary per crater.
    static float craters(glm::vec3 p, float density, uint32_t seed = 0);

    static uint32_t hash(uint32_t x);
    static float hashUnit(uint32_t x);  // [0, 1)
};

}  // namespace orbiclast
