#include <gtest/gtest.h>

#include <type_traits>

#include "state/GameInstance.h"

namespace orbiclast {
namespace {

static_assert(!std::is_copy_constructible_v<GameInstance>,
              "copying the game state would split it in two");

TEST(GameInstance, FreshStateShowsEarthInHighQuality) {
    const GameInstance state;
    ASSERT_NE(state.selectedPlanet, nullptr);
    EXPECT_EQ(state.selectedPlanet->index, 2);
    EXPECT_TRUE(state.isEarth());
    EXPECT_EQ(state.quality, "high");
    EXPECT_EQ(state.selectedPlanet->maxPopulation, 7'000'000'000);
    EXPECT_EQ(state.selectedPlanet->maxWater, 10'000);
    EXPECT_EQ(state.selectedPlanet->maxOxygen, 20'000);
    EXPECT_EQ(state.selectedPlanet->tile, 1);
    EXPECT_EQ(state.selectedPlanet->continentType, 0.0f);
    EXPECT_TRUE(state.countries.empty());
    EXPECT_EQ(state.version, 0);
    EXPECT_FALSE(state.isSkull);
    EXPECT_FALSE(state.planetBgSceneMode);
}

TEST(GameInstance, GetInstanceAlwaysReturnsTheSameState) {
    GameInstance& first = GameInstance::getInstance();
    GameInstance& second = GameInstance::getInstance();
    EXPECT_EQ(&first, &second);
    ASSERT_NE(first.selectedPlanet, nullptr);
}

TEST(GameInstance, IsEarthOnlyForIdTwo) {
    GameInstance state;
    for (int32_t id = 0; id < static_cast<int32_t>(GameInstance::planetNames.size()); ++id) {
        state.selectedPlanet = std::make_shared<Planet>();
        state.selectedPlanet->index = id;
        EXPECT_EQ(state.isEarth(), id == 2) << "id " << id;
    }
    state.selectedPlanet.reset();
    EXPECT_FALSE(state.isEarth());
}

TEST(GameInstance, CatalogueOrderIsThePlanetId) {
    const std::array<std::string_view, 13> expected{
        "Mercury", "Venus", "Earth", "Mars",    "Jupiter", "Saturn", "Uran",
        "Neptune", "Pluto", "Make",  "Mystery", "Ceres",   "Eris"};
    EXPECT_EQ(GameInstance::planetNames, expected);
    EXPECT_EQ(GameInstance::planetNames[GameInstance::kEarthIndex], "Earth");
    EXPECT_EQ(GameInstance::planetNames[GameInstance::kSaturnIndex], "Saturn");
    EXPECT_EQ(Planet::maxIndex, 7);
}

}  // namespace
}  // namespace orbiclast
