#include "state/Planet.h"

#include <chrono>
#include <cmath>

#include "state/SaturatingCast.h"

namespace orbiclast {

namespace {

uint64_t clockSeed() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Each record gets a generator of its own. The counter keeps two records made within one clock
// tick from sharing a seed.
std::string defaultName() {
    static uint64_t made = 0;
    const uint64_t ticks = clockSeed();
    ++made;
    std::seed_seq seed{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32),
                       static_cast<uint32_t>(made), static_cast<uint32_t>(made >> 32)};
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int32_t> draw(1, 98);
    return "Planet " + std::to_string(draw(gen));
}

}  // namespace

Planet::Planet(int32_t k) : name(defaultName()) {
    const int64_t factor = int64_t{k} + 1;
    maxPopulation = wrappingMul(maxPopulation, factor);
    maxWater = static_cast<int32_t>(wrappingMul(maxWater, factor));
    maxOxygen = static_cast<int32_t>(wrappingMul(maxOxygen, factor));
}

void Planet::randomizeShape() {
    static std::mt19937 gen(static_cast<std::mt19937::result_type>(clockSeed()));
    randomizeShape(gen);
}

int64_t Planet::getPopulationProductionSpeed() const {
    const float w = static_cast<float>(water) / static_cast<float>(maxWater);
    const float o = static_cast<float>(oxygen) / static_cast<float>(maxOxygen);
    const float m = w > o ? o : w;
    const float scaled = m * static_cast<float>(maxPopulation);
    const int64_t target = saturatingToInt64(std::floor(scaled));
    return wrappingSub(target, population) / 100;
}

}  // namespace orbiclast
