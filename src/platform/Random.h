#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <random>

namespace orbiclast {

// Pseudo-random numbers with results that depend only on the seed (the mapping from the raw
// generator to ranges is our own, not the standard library's, so runs replay on any platform).
class Rng {
public:
    explicit Rng(uint64_t seed = 0x5eed);
    void seed(uint64_t seed);
    uint32_t next();
    // Uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int32_t range(int32_t minInclusive, int32_t maxExclusive);
    // Uniform in [minInclusive, maxInclusive].
    float range(float minInclusive, float maxInclusive);
    float value();  // [0, 1]
    glm::vec3 onUnitSphere();
    glm::vec3 insideUnitSphere();

private:
    std::mt19937 engine_;
};

// The engine's one generator, seeded from the command line (--seed) for reproducible runs.
class Random {
public:
    static Rng& engine();
    static void seed(uint64_t seed);
    static int32_t range(int32_t minInclusive, int32_t maxExclusive) {
        return engine().range(minInclusive, maxExclusive);
    }
    static float range(float minInclusive, float maxInclusive) {
        return engine().range(minInclusive, maxInclusive);
    }
    static float value() { return engine().value(); }
    static glm::vec3 onUnitSphere() { return engine().onUnitSphere(); }
    static glm::vec3 insideUnitSphere() { return engine().insideUnitSphere(); }
};

}  // namespace orbiclast
