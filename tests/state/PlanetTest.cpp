#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>

#include "state/Planet.h"

namespace orbiclast {
namespace {

struct CeilingCase {
    int32_t k;
    int64_t maxPopulation;
    int32_t maxWater;
    int32_t maxOxygen;
};

void PrintTo(const CeilingCase& c, std::ostream* out) {
    *out << "k " << c.k;
}

class PlanetCeilings : public testing::TestWithParam<CeilingCase> {};

TEST_P(PlanetCeilings, ScaleWithKPlusOneAndLeaveTheRestAtDefaults) {
    const CeilingCase& c = GetParam();
    const Planet planet(c.k);
    EXPECT_EQ(planet.maxPopulation, c.maxPopulation);
    EXPECT_EQ(planet.maxWater, c.maxWater);
    EXPECT_EQ(planet.maxOxygen, c.maxOxygen);
    EXPECT_EQ(planet.index, 0);
    EXPECT_EQ(planet.tile, 1);
    EXPECT_EQ(planet.continentType, 0.0f);
    EXPECT_EQ(planet.water, 0);
    EXPECT_EQ(planet.oxygen, 0);
    EXPECT_EQ(planet.population, 0);
    EXPECT_FALSE(planet.id.has_value());
}

INSTANTIATE_TEST_SUITE_P(Table, PlanetCeilings,
                         testing::Values(CeilingCase{0, 7'000'000'000, 10'000, 20'000},
                                         CeilingCase{3, 28'000'000'000, 40'000, 80'000}),
                         [](const testing::TestParamInfo<CeilingCase>& param) {
                             return "K" + std::to_string(param.param.k);
                         });

TEST(Planet, DefaultConstructorMatchesKZero) {
    const Planet planet;
    EXPECT_EQ(planet.maxPopulation, 7'000'000'000);
    EXPECT_EQ(planet.maxWater, 10'000);
    EXPECT_EQ(planet.maxOxygen, 20'000);
}

TEST(Planet, DefaultNameIsPlanetFollowedByOneToNinetyEight) {
    const std::string prefix = "Planet ";
    std::set<int> seen;
    for (int i = 0; i < 3000; ++i) {
        const Planet planet;
        ASSERT_EQ(planet.name.rfind(prefix, 0), 0u) << planet.name;
        const std::string digits = planet.name.substr(prefix.size());
        ASSERT_FALSE(digits.empty()) << planet.name;
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << planet.name;
        const int n = std::stoi(digits);
        ASSERT_GE(n, 1) << planet.name;
        ASSERT_LE(n, 98) << planet.name;
        seen.insert(n);
    }
    // Records made back to back must not share one draw, and both bounds are reachable.
    EXPECT_GT(seen.size(), 90u);
    EXPECT_EQ(*seen.begin(), 1);
    EXPECT_EQ(*seen.rbegin(), 98);
}

// Every shape except the last (30) must come up; 30 never.
void expectShapeDraws(const std::set<float>& drawn) {
    const std::set<float> expected{4.0f, 5.0f, 5.5f, 6.0f,  6.5f,  7.0f,
                                   7.5f, 8.0f, 9.0f, 10.0f, 15.0f, 20.0f};
    EXPECT_EQ(drawn, expected);
}

TEST(Planet, RandomizeShapeFromAGivenGeneratorDrawsTheFirstTwelveShapes) {
    std::mt19937 gen(1234);
    Planet planet;
    std::set<float> drawn;
    for (int i = 0; i < 2000; ++i) {
        planet.randomizeShape(gen);
        drawn.insert(planet.continentType);
    }
    expectShapeDraws(drawn);
}

TEST(Planet, RandomizeShapeWithItsOwnGeneratorDrawsTheFirstTwelveShapes) {
    Planet planet;
    std::set<float> drawn;
    for (int i = 0; i < 2000; ++i) {
        planet.randomizeShape();
        drawn.insert(planet.continentType);
    }
    expectShapeDraws(drawn);
}

TEST(Planet, RandomizeShapeIsReproducibleFromASeed) {
    std::mt19937 first(99);
    std::mt19937 second(99);
    Planet a;
    Planet b;
    for (int i = 0; i < 50; ++i) {
        a.randomizeShape(first);
        b.randomizeShape(second);
        ASSERT_EQ(a.continentType, b.continentType);
    }
}

struct SpeedCase {
    int32_t water;
    int32_t oxygen;
    int64_t population;
    int64_t expected;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << "water " << c.water << ", oxygen " << c.oxygen << ", population " << c.population;
}

class PopulationProductionSpeed : public testing::TestWithParam<SpeedCase> {};

TEST_P(PopulationProductionSpeed, IsAHundredthOfTheWayToTheSmallerRatio) {
    const SpeedCase& c = GetParam();
    Planet planet;
    planet.water = c.water;
    planet.oxygen = c.oxygen;
    planet.population = c.population;
    EXPECT_EQ(planet.getPopulationProductionSpeed(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PopulationProductionSpeed,
    testing::Values(SpeedCase{0, 0, 0, 0},                        // fresh planet
                    SpeedCase{10'000, 10'000, 0, 35'000'000},     // water 1, oxygen 0.5
                    SpeedCase{5'000, 20'000, 0, 35'000'000},      // water 0.5, oxygen 1
                    SpeedCase{10'000, 20'000, 0, 70'000'000},     // both 1
                    SpeedCase{10'000, 0, 0, 0},                   // no oxygen, no growth
                    SpeedCase{10'000, 20'000, 7'000'000'000, 0},  // at the ceiling
                    SpeedCase{0, 0, 150, -1},                     // truncates toward 0
                    SpeedCase{0, 0, 99, 0}, SpeedCase{10'000, 20'000, 6'999'999'850, 1}));

TEST(Planet, ProductionSpeedWithZeroCeilingsIsDefined) {
    Planet planet(-1);  // every ceiling becomes 0
    EXPECT_EQ(planet.maxWater, 0);
    EXPECT_EQ(planet.maxOxygen, 0);
    // 0/0 and 5/0 in float: NaN and infinity must not reach an integer conversion.
    EXPECT_EQ(planet.getPopulationProductionSpeed(), 0);
    planet.water = 5;
    planet.oxygen = 5;
    EXPECT_EQ(planet.getPopulationProductionSpeed(), 0);
}

}  // namespace
}  // namespace orbiclast
