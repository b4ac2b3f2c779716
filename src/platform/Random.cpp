#include "platform/Random.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace orbiclast {

Rng::Rng(uint64_t s) {
    seed(s);
}

void Rng::seed(uint64_t s) {
    std::seed_seq seq{static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32)};
    engine_.seed(seq);
}

uint32_t Rng::next() {
    return static_cast<uint32_t>(engine_());
}

int32_t Rng::range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = next();
    } while (r >= limit);
    return static_cast<int32_t>(minInclusive + static_cast<int64_t>(r % span));
}

float Rng::value() {
    return static_cast<float>(next() / 4294967295.0);
}

float Rng::range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

glm::vec3 Rng::insideUnitSphere() {
    for (;;) {
        glm::vec3 p(range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec3 Rng::onUnitSphere() {
    for (;;) {
        glm::vec3 p = insideUnitSphere();
        float len2 = glm::dot(p, p);
        if (len2 > 1e-6f) return p / std::sqrt(len2);
    }
}

Rng& Random::engine() {
    static Rng rng;
    return rng;
}

void Random::seed(uint64_t s) {
    engine().seed(s);
}

}  // namespace orbiclast
