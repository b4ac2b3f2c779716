#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "countries/CountryFixture.h"
#include "platform/LineRenderer.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

namespace orbiclast::test {
namespace {

using CountryMap = CountryFixture;
using CasualtyBoard = CountryFixture;

GameObject* mapChild(CountryFinder* finder, const std::string& name) {
    for (Transform* t : finder->mapParent()->transform().children()) {
        if (t->gameObject().name() == name) return &t->gameObject();
    }
    return nullptr;
}

TEST_F(CountryMap, OneRecordPerFeatureWithItsLargestPolygonHiddenAfterTheFirstDraw) {
    // Two polygons: the second's outer ring lists more positions, so it is the one kept.
    const std::string islands =
        "{\"properties\":{\"ADMIN\":\"Isles\"},\"geometry\":{\"coordinates\":["
        "[[[0,0],[1,0],[1,1],[0,0]]],"
        "[[[10,10],[12,10],[12,12],[10,12],[10,10]],[[10.5,10.5],[11,10.5],[11,11]]]]}}";
    // Two polygons whose outer rings are equally long: the first is kept.
    const std::string twins =
        "{\"properties\":{\"ADMIN\":\"Twins\"},\"geometry\":{\"coordinates\":["
        "[[[30,30],[31,30],[31,31],[30,30]]],"
        "[[[40,40],[41,40],[41,41],[40,40]]]]}}";
    start(features({islands, square("Box", 20, 20, 5), twins}),
          R"([{"country":"Box","population":5000}])");
    auto& countries = GameInstance::getInstance().countries;
    ASSERT_EQ(countries.size(), 3u);
    EXPECT_EQ(country(2).polygons.at(0).points,
              (std::vector<glm::vec2>{{30, 30}, {31, 30}, {31, 31}}));
    EXPECT_EQ(country(0).name, "Isles");
    EXPECT_EQ(country(0).population, 0);  // not in the table: no error
    ASSERT_EQ(country(0).polygons.size(), 1u);
    // The closing point repeats the first and is thinned away.
    EXPECT_EQ(country(0).polygons[0].points,
              (std::vector<glm::vec2>{{10, 10}, {12, 10}, {12, 12}, {10, 12}}));
    EXPECT_EQ(country(1).population, 5000);

    GameObject* parent = finder->mapParent();
    EXPECT_EQ(parent->name(), "Map -> Parent ");
    EXPECT_EQ(parent->transform().localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(finder->mapVisible());
    GameObject* isles = mapChild(finder, "Map -> Isles");
    ASSERT_NE(isles, nullptr);
    ASSERT_EQ(isles->transform().childCount(), 1);
    EXPECT_EQ(isles->transform().children()[0]->gameObject().name(), "Map -> 4");
    EXPECT_EQ(finder->lastDots(), 11);
    EXPECT_TRUE(Log::contains("dots = 11"));

    finder->toggleMap(true);
    EXPECT_TRUE(finder->mapVisible());
}

TEST_F(CountryMap, ThinningDropsPointsNearAnyEarlierKeptPoint) {
    // (0.005, 0.005) is near the first point; (1.005, 0.0) is near the second, not the previous;
    // (2, 0.02) is near (2, 0) in longitude only and is kept; (3.015, 0.005) is 0.015 away in
    // longitude and is kept; (4.009, -0.009) lies within 0.01 in both and is dropped.
    const std::string ring =
        "{\"properties\":{\"ADMIN\":\"Thin\"},\"geometry\":{\"coordinates\":[[[[0,0],[1,0],[2,0],"
        "[0.005,0.005],[1.005,0],[2,0.02],[3,0],[3.015,0.005],[4,0],[4.009,-0.009],[0,0]]]]}}";
    start(features({ring}));
    EXPECT_EQ(country(0).polygons[0].points,
              (std::vector<glm::vec2>{
                  {0, 0}, {1, 0}, {2, 0}, {2, 0.02f}, {3, 0}, {3.015f, 0.005f}, {4, 0}}));
}

TEST_F(CountryMap, BordersLieOnTheUnitSphereTurnedHalfAround) {
    const std::string points =
        "{\"properties\":{\"ADMIN\":\"P\"},\"geometry\":{\"coordinates\":[[[[0,0],[0,90],[90,0]]]]}"
        "}";
    start(features({points}));
    GameObject* object = mapChild(finder, "Map -> P");
    ASSERT_NE(object, nullptr);
    const auto* line = object->getComponentInChildren<LineRenderer>(true);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_FLOAT_EQ(line->startWidth, 0.002f);
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_LT(glm::distance(line->getPosition(0), glm::vec3(1, 0, 0)), 1e-6f);
    EXPECT_LT(glm::distance(line->getPosition(1), glm::vec3(0, 1, 0)), 1e-6f);
    EXPECT_LT(glm::distance(line->getPosition(2), glm::vec3(0, 0, 1)), 1e-6f);
    EXPECT_NEAR(std::fabs(object->transform().eulerAngles().y), 180.0f, 1e-3f);
}

TEST_F(CountryMap, ReloadingEarthKeepsOneFreshRecordPerFeature) {
    start(features({square("A", 0, 0, 10), square("B", 20, 0, 10)}));
    strike(5, 5);
    for (int i = 0; i < 3; ++i) {
        finder->resetState();
        finder->redrawMap();
        ts.step();
    }
    ASSERT_EQ(GameInstance::getInstance().countries.size(), 2u);
    EXPECT_EQ(country(0).hit, 0);
    EXPECT_EQ(finder->mapParent()->transform().childCount(), 2);
}

TEST_F(CountryMap, AMalformedFeatureEndsTheRedrawKeepingWhatWasDrawn) {
    const std::string broken =
        "{\"properties\":{\"ADMIN\":\"Flat\"},\"geometry\":{\"coordinates\":[[1,2]]}}";
    start(features({square("A", 0, 0, 10), broken, square("C", 20, 0, 10)}));
    ASSERT_EQ(GameInstance::getInstance().countries.size(), 1u);
    EXPECT_EQ(country(0).name, "A");
    EXPECT_EQ(finder->mapParent()->transform().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(Log::contains("'Flat'"));
}

TEST_F(CountryMap, BrokenDocumentsAreLoggedAndNothingIsDrawn) {
    struct Case {
        const char* what;
        std::string outlines;
        std::string population;
        const char* logged;
    };
    const Case cases[] = {
        {"not JSON", "{\"features\": [", "[]", "country map"},
        {"an array", "[]", "[]", "not a JSON object"},
        {"repeated name", features({square("A", 0, 0, 1)}),
         R"([{"country":"A","population":1},{"country":"A","population":2}])", "listed twice"},
        {"population as text", features({square("A", 0, 0, 1)}),
         R"([{"country":"A","population":"many"}])", "integer"},
        {"fewer than nobody", features({square("A", 0, 0, 1)}),
         R"([{"country":"A","population":-5}])", "integer of 0 or more"},
        {"past the largest count", features({square("A", 0, 0, 1)}),
         R"([{"country":"A","population":9223372036854775808}])", "integer of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameInstance::getInstance().countries.clear();
        start(c.outlines, c.population);
        EXPECT_TRUE(GameInstance::getInstance().countries.empty());
        EXPECT_TRUE(Log::contains(c.logged));
        strike(0.5f, 0.5f);  // no records: charged to nobody, no crash
    }
}

TEST_F(CasualtyBoard, StrikesAreChargedToTheFirstCountryInListOrderOnEarthOnly) {
    start(features({square("First", 0, 0, 10), square("Second", 5, 5, 10)}),
          R"([{"country":"First","population":1000},{"country":"Second","population":1000}])");
    strike(7, 7);  // inside both squares
    EXPECT_EQ(country(0).hit, 1);
    EXPECT_EQ(country(1).hit, 0);
    strike(-50, -50);  // sea
    EXPECT_EQ(country(0).hit + country(1).hit, 1);

    setPlanet(3);
    strike(7, 7);
    EXPECT_EQ(country(0).hit, 1);
}

TEST_F(CasualtyBoard, RowsSortByDeadKeepFileOrderOnTiesAndScaleTheirBars) {
    start(features({square("A", 0, 0, 1), square("B", 2, 0, 1), square("C", 4, 0, 1),
                    square("D", 6, 0, 1)}),
          R"([{"country":"A","population":100000},{"country":"B","population":400000},
              {"country":"C","population":100000},{"country":"D","population":0}])");
    strike(0.5f, 0.5f);
    strike(4.5f, 0.5f);
    strike(6.5f, 0.5f);
    strike(2.5f, 0.5f);
    const auto& rows = finder->boardRows();
    ASSERT_EQ(rows.size(), 4u);
    const char* order[] = {"B", "A", "C", "D"};  // A before C on equal dead
    const float bars[] = {350.0f, 175.0f, 175.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].name, order[i]);
        EXPECT_FLOAT_EQ(rows[i].y, -50.0f - 60.0f * static_cast<float>(i));
        EXPECT_NEAR(rows[i].barWidth, bars[i], 1e-3f);
    }
    EXPECT_EQ(rows[0].deadText, "4K");
    EXPECT_EQ(rows[3].y, -230.0f);

    // The UI rows: one per country, created once, placed and filled as the board says.
    ts.step();
    ASSERT_EQ(board->transform().childCount(), 4);
    for (Transform* t : board->transform().children()) {
        const auto labels = t->gameObject().getComponentsInChildren<Text>(true);
        ASSERT_EQ(labels.size(), 2u);
        if (labels[0]->text != "B") continue;
        EXPECT_EQ(t->localPosition(), glm::vec3(100.0f, -50.0f, 0.0f));
        EXPECT_EQ(labels[1]->text, "4K");
        const auto* bar = t->gameObject().getComponentInChildren<RawImage>(true);
        EXPECT_EQ(bar->gameObject().getComponent<RectTransform>()->sizeDelta, glm::vec2(350, 30));
    }
}

// A sort that is not stable keeps short runs of ties in order and mixes longer ones.
TEST_F(CasualtyBoard, FortyCountriesWithEqualDeadKeepFileOrder) {
    std::vector<std::string> names;
    std::string list = "{\"features\":[";
    std::string population = "[";
    for (int i = 0; i < 40; ++i) {
        names.push_back("C" + std::to_string(i));
        list += (i ? "," : "") + square(names.back(), static_cast<float>(2 * i), 0, 1);
        population += std::string(i ? "," : "") + R"({"country":")" + names.back() +
                      R"(","population":1000})";
    }
    start(list + "]}", population + "]");
    for (int i = 39; i >= 0; --i) strike(static_cast<float>(2 * i) + 0.5f, 0.5f);
    const auto& rows = finder->boardRows();
    ASSERT_EQ(rows.size(), 40u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].name, names[i]) << "row " << i;
}

TEST_F(CasualtyBoard, OnlyNobodyToLoseGivesEmptyBarsNotNaN) {
    start(features({square("Empty", 0, 0, 1)}));
    strike(0.5f, 0.5f);
    ASSERT_EQ(finder->boardRows().size(), 1u);
    EXPECT_EQ(finder->boardRows()[0].barWidth, 0.0f);
    EXPECT_EQ(finder->boardRows()[0].deadText, "0");
}

TEST_F(CasualtyBoard, ResetEmptiesTheBoardAndTheNextHitStartsAtTheTop) {
    start(features({square("A", 0, 0, 1), square("B", 2, 0, 1)}),
          R"([{"country":"A","population":100},{"country":"B","population":900}])");
    strike(2.5f, 0.5f);
    strike(0.5f, 0.5f);
    ts.step();
    finder->resetState();
    ts.step();
    EXPECT_TRUE(finder->boardRows().empty());
    EXPECT_EQ(board->transform().childCount(), 0);
    EXPECT_EQ(country(0).hit + country(1).hit, 0);
    strike(0.5f, 0.5f);
    ts.step();
    ASSERT_EQ(finder->boardRows().size(), 1u);
    EXPECT_EQ(finder->boardRows()[0].name, "A");
    EXPECT_EQ(finder->boardRows()[0].y, -50.0f);
    EXPECT_EQ(board->transform().childCount(), 1);
}

}  // namespace
}  // namespace orbiclast::test

namespace orbiclast::test {
namespace {

TEST_F(CountryFixture, FamilyModeShowsHitsInsteadOfDeadKeepingOrderAndBars) {
    start(features({square("A", 0, 0, 1), square("B", 2, 0, 1)}),
          R"([{"country":"A","population":100000},{"country":"B","population":400000}])");
    Services::settings().set("family_mode", "1");
    strike(0.5f, 0.5f);
    strike(0.5f, 0.5f);
    strike(2.5f, 0.5f);
    Services::settings().deleteKey("family_mode");
    const auto& rows = finder->boardRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "B");  // 4K dead beats 2K: the order is still by dead
    EXPECT_EQ(rows[0].deadText, "1");
    EXPECT_EQ(rows[1].deadText, "2");
    EXPECT_FLOAT_EQ(rows[0].barWidth, 350.0f);
}

}  // namespace
}  // namespace orbiclast::test
