#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace orbiclast {

// The record of the planet on display. Plain data: the game state holds it through a shared
// pointer and a planet reload stores a fresh record rather than editing this one, so anyone
// who keeps the pointer keeps the values it saw. Main thread only.
class Planet {
public:
    // Highest id reached by next/previous stepping; ids above it come from the planet menu.
    static constexpr int32_t maxIndex = 7;
    // Choices for `continentType`. `randomizeShape` never draws the last one.
    static constexpr std::array<float, 13> continentShapes{
        4.0f, 5.0f, 5.5f, 6.0f, 6.5f, 7.0f, 7.5f, 8.0f, 9.0f, 10.0f, 15.0f, 20.0f, 30.0f};

    // Same as Planet(0), which is how the game builds every planet it shows.
    Planet() : Planet(0) {}
    // Ceilings are the base values times k + 1 (wrapping on overflow, never undefined).
    // `index` stays 0: whoever creates the record assigns the planet id.
    explicit Planet(int32_t k);

    // Sets `continentType` to one of the first twelve `continentShapes`, drawn uniformly from
    // `gen`. Pass the engine's generator for reproducible runs.
    template <std::uniform_random_bit_generator Generator>
    void randomizeShape(Generator& gen) {
        std::uniform_int_distribution<int32_t> draw(0, 11);
        continentType = continentShapes[static_cast<std::size_t>(draw(gen))];
    }
    // As above, from a generator private to this class, seeded once per process.
    void randomizeShape();

    // Population change per step implied by the current water and oxygen: the smaller of the
    // water and oxygen ratios scales `maxPopulation`, and a hundredth of the distance from
    // `population` to that target is returned (truncated toward zero). Single precision, as
    // the rest of the game. Zero ceilings or extreme values give a defined (if meaningless)
    // result, never undefined behaviour.
    int64_t getPopulationProductionSpeed() const;

    std::optional<std::string> id;  // never assigned by the game
    int32_t water = 0;
    int64_t population = 0;
    int32_t oxygen = 0;  // drives the atmosphere's intensity
    int64_t maxPopulation = 7'000'000'000;
    int32_t maxWater = 10'000;
    int32_t maxOxygen = 20'000;
    // "Planet N", N in 1..98 from a generator made for this record; the game shows the
    // catalogue name instead.
    std::string name;
    int32_t index = 0;  // planet id, an index into GameInstance::planetNames
    int32_t tile = 1;   // texture tiling factor for the planet material
    float continentType = 0.0f;
};

}  // namespace orbiclast
