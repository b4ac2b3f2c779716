/*
 * Parses country outlines and population tables, from inline text and from the committed files,
 * and draws outlines into a land grid. A refused outline document comes back as an empty optional
 * with a reason string, while load puts the reason in the log. Coordinates are longitude then
 * latitude in degrees, and a polygon is a list of rings, the outer one first and holes after it.
 * The rasteriser tests use 36 by 18 cells of ten degrees, so their helper adds 180 or 90 and
 * divides by ten. The tests of committed resources read the folder that Resources currently names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "assets/CountryOutlines.h"
#include "assets/LandMask.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace orbiclast {
namespace {

// Two squares: the first with a hole, the second a separate piece of the same country.
constexpr const char* kTwoSquares = R"({"type":"FeatureCollection","features":[
  {"type":"Feature","properties":{"ADMIN":"Squareland"},"geometry":{"type":"MultiPolygon","coordinates":[
    [[[-40,-40],[40,-40],[40,40],[-40,40],[-40,-40]],[[-10,-10],[10,-10],[10,10],[-10,10],[-10,-10]]],
    [[[100,0],[120,0],[120,20],[100,20],[100,0]]]]}}]})";

TEST(CountryOutlinesTest, ReadsEveryPolygonAndRing) {
    const auto outlines = CountryOutlines::parse(kTwoSquares);
    ASSERT_TRUE(outlines.has_value());
    ASSERT_EQ(outlines->countries.size(), 1u);
    const auto& country = outlines->countries[0];
    EXPECT_EQ(country.name, "Squareland");
    ASSERT_EQ(country.polygons.size(), 2u);
    EXPECT_EQ(country.polygons[0].size(), 2u);
    // The second point of the hole, which shows that ring order, point order and longitude-first
    // order all survive parsing.
    EXPECT_EQ(country.polygons[0][1][1], glm::vec2(10, -10));
}

TEST(CountryOutlinesTest, MalformedDocumentsAreRefusedWithAReason) {
    // Each document breaks at a different depth: the syntax, the root, the feature list, a missing
    // or non-text name, a missing geometry, nesting one level too shallow, and a coordinate that
    // is not a number.
    const char* documents[] = {
        "not json",
        "[1, 2]",
        R"({"features": 3})",
        R"({"features": [{"geometry": {"coordinates": []}}]})",
        R"({"features": [{"properties": {"ADMIN": 5}, "geometry": {"coordinates": []}}]})",
        R"({"features": [{"properties": {"ADMIN": "A"}}]})",
        R"({"features": [{"properties": {"ADMIN": "A"}, "geometry": {"coordinates": [[[1, 2]]]}}]})",
        R"({"features": [{"properties": {"ADMIN": "A"}, "geometry": {"coordinates": [[[["x", 2]]]]}}]})",
    };
    for (const char* text : documents) {
        // Declared inside the loop so that a reason left by the previous document cannot satisfy
        // the check.
        std::string error;
        EXPECT_FALSE(CountryOutlines::parse(text, &error).has_value()) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(CountryOutlinesTest, APopulationTableIsTakenOnlyAsTheCountryMapTakesIt) {
    // The night lights and the casualty board must count the same people.
    const auto table = CountryOutlines::parsePopulation(R"([{"country":"A","population":0},
                                             {"country":"B","population":9223372036854775807}])");
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->at("A"), 0);
    // The largest count a signed 64-bit integer holds is still accepted; the third refused table
    // below is one higher.
    EXPECT_EQ(table->at("B"), INT64_MAX);
    // In turn: a repeated country, a negative count, a count past the 64-bit limit, and a number
    // written with a decimal point even though its value is whole.
    for (const char* refused :
         {R"([{"country":"A","population":1},{"country":"A","population":2}])",
          R"([{"country":"A","population":-1}])",
          R"([{"country":"A","population":9223372036854775808}])",
          R"([{"country":"A","population":1.0}])"}) {
        EXPECT_FALSE(CountryOutlines::parsePopulation(refused).has_value()) << refused;
    }
}

TEST(CountryOutlinesTest, PositionsOffTheGlobeAreRefusedNamingTheFeature) {
    struct Case {
        const char* position;
        bool accepted;
    };
    // The limits themselves, 180 and 90, are allowed. 2e31 fits a float but not an int, -1e308
    // fits only a double, and 1e-40 is too small for a normal float yet is a valid position next
    // to zero.
    const Case cases[] = {
        {"[1, 2e31]", false},    {"[2e31, 1]", false},  {"[-1e308, 0]", false},
        {"[180.001, 0]", false}, {"[0, -90.5]", false}, {"[-181, 45]", false},
        {"[180, 90]", true},     {"[-180, -90]", true}, {"[12.5, -33.25]", true},
        {"[1e-40, 0]", true},
    };
    for (const Case& c : cases) {
        // The bad position sits in the second feature, after a good one.
        const std::string text =
            std::string(
                R"({"features":[{"properties":{"ADMIN":"Fine"},"geometry":{"coordinates":[[[[0,0],[1,1],[0,1]]]]}},)") +
            R"({"properties":{"ADMIN":""},"geometry":{"coordinates":[[[[0,0],)" + c.position +
            R"(,[0,1]]]]}}]})";
        std::string error;
        const auto outlines = CountryOutlines::parse(text, &error);
        EXPECT_EQ(outlines.has_value(), c.accepted) << c.position << ": " << error;
        if (!c.accepted) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. Features count from zero, and an empty name still appears as a pair of quotes.
            EXPECT_EQ(error.rfind("feature 1 (\"\"): ", 0), 0u) << error;
            EXPECT_NE(error.find("off the globe"), std::string::npos) << error;
        }
    }
}

TEST(CountryOutlinesTest, ABadFileIsLoggedAsAnErrorNamingTheFeature) {
    const std::string path = testing::TempDir() + "/outlines_off_the_globe.json";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before load opens it.
    std::ofstream(path)
        << R"({"features":[{"properties":{"ADMIN":"Atlantis"},"geometry":{"coordinates":[[[[1,2e31]]]]}}]})";
    // Lines logged by earlier tests are dropped, so a match must come from this load.
    Log::clearLines();
    EXPECT_FALSE(CountryOutlines::load(path).has_value());
    EXPECT_TRUE(Log::contains("feature 0 (\"Atlantis\")")) << testing::PrintToString(Log::lines());
}

// Outlines put together in code skip the parser's checks; the rasteriser still must not cast
// numbers beyond int's range (or NaN) to cells.
TEST(LandMaskTest, APolygonWithAPointOffTheGlobeIsSkipped) {
    const float nan = std::nanf("");
    const CountryOutlines::Ring square = {{-40, -40}, {40, -40}, {40, 40}, {-40, 40}, {-40, -40}};
    // Longitude 200 would land in column 38 of a grid whose last column is 35. The other rings
    // hold values that cannot be converted to int at all, for which the cast is undefined
    // behaviour.
    const CountryOutlines::Ring offGlobe[] = {
        {{170, 0}, {200, 0}, {200, 10}, {170, 10}, {170, 0}},  // laps past the date line
        {{100, 0}, {120, 0}, {120, 2e31f}, {100, 0}},
        {{-1e30f, -60}, {1e30f, -60}, {1e30f, -50}, {-1e30f, -60}},
        {{100, 0}, {120, 0}, {nan, 10}, {100, 0}},
    };
    for (const auto& ring : offGlobe) {
        CountryOutlines outlines;
        // The bad polygon comes first in the same country, so skipping it must not abandon the
        // good one that follows.
        outlines.countries.push_back({"Odd", {{ring}, {square}}});
        const LandMask mask = LandMask::rasterize(outlines, 36, 18);
        auto at = [&](float lon, float lat) {
            return mask.isLand(int((lon + 180) / 10), int((lat + 90) / 10));
        };
        EXPECT_TRUE(at(0, 0)) << "the good polygon is drawn";
        EXPECT_FALSE(at(175, 5));
        EXPECT_FALSE(at(115, 5));
        EXPECT_FALSE(at(-150, -55));
        int land = 0;
        for (uint8_t cell : mask.land) land += cell;
        // The square spans 80 degrees each way, which is 8 cells by 8. Land cells hold 1, so the
        // sum counts them and would also reveal a stray cell that the probes above miss.
        EXPECT_EQ(land, 8 * 8) << "only the square";
    }
}

TEST(LandMaskTest, FillsPolygonsAndLeavesHolesOpen) {
    const auto outlines = CountryOutlines::parse(kTwoSquares);
    const LandMask mask = LandMask::rasterize(*outlines, 36, 18);  // 10-degree cells
    auto at = [&](float lon, float lat) {
        return mask.isLand(int((lon + 180) / 10), int((lat + 90) / 10));
    };
    EXPECT_TRUE(at(-25, 25));
    // Column 21 and row 5, the corner cell just inside the square's edges at longitude 40 and
    // latitude -40.
    EXPECT_TRUE(at(35, -35));
    EXPECT_FALSE(at(0, 0));    // the hole
    // Column 13 covers longitudes -50 to -40 and so touches the square's left edge from outside.
    EXPECT_FALSE(at(-45, 0));  // just outside
    EXPECT_TRUE(at(115, 15));  // the second piece
    EXPECT_FALSE(at(125, 15));
}

TEST(LandMaskTest, CoastDistanceWrapsAroundTheDateLine) {
    LandMask mask;
    mask.width = 20;
    mask.height = 3;
    mask.land.assign(60, 0);
    for (int y = 0; y < 3; ++y)
        mask.land[static_cast<size_t>(y * 20)] = 1;  // a land column at x = 0
    const std::vector<float> d = mask.coastDistance(100.0f);
    // Index 20 + x is the middle row. The distance counts the sea cells in between, so a cell next
    // to land gets 0. Without wrapping, column 19 would be 18 cells from the land at column 0.
    EXPECT_FLOAT_EQ(d[20 + 19], 0.0f);  // beside the land across the seam
    EXPECT_FLOAT_EQ(d[20 + 18], 1.0f);
    // Ten columns from the land either way round, with nine sea cells between.
    EXPECT_FLOAT_EQ(d[20 + 10], 9.0f);  // farthest from both sides
}

// The outlines come from the assets folder in use, like every other resource: a folder named
// with --assets-dir is the only one read.
TEST(CountryResourcesTest, OutlinesAreReadFromTheAssetsFolderInUse) {
    // This setting outlives the test, and the resource tests below depend on defaultPath, so it
    // has to be cleared again before the end.
    Resources::setAssetsDir("/elsewhere/assets");
    EXPECT_EQ(CountryOutlines::defaultPath(), "/elsewhere/assets/resources/countries_cleaned.json");
    Resources::setAssetsDir("");
    EXPECT_EQ(CountryOutlines::defaultPath(),
              std::string(ORBICLAST_SOURCE_ASSETS) + "/resources/countries_cleaned.json");
}

// The committed resources, as the country map and the texture generator read them.
TEST(CountryResourcesTest, OutlinesAreFlatMultiPolygonsWithFullNames) {
    const auto outlines = CountryOutlines::load(CountryOutlines::defaultPath());
    ASSERT_TRUE(outlines.has_value());
    ASSERT_EQ(outlines->countries.size(), 241u);
    std::set<std::string> names;
    for (const auto& country : outlines->countries) {
        SCOPED_TRACE(country.name);
        EXPECT_TRUE(names.insert(country.name).second) << "repeated name";
        EXPECT_EQ(country.name.find('.'), std::string::npos) << "abbreviated name";
        ASSERT_FALSE(country.polygons.empty());
        // The polygon the country map keeps: the one whose outer ring lists the most points.
        const CountryOutlines::Ring* largest = &country.polygons[0][0];
        for (const auto& polygon : country.polygons)
            if (polygon[0].size() > largest->size()) largest = &polygon[0];
        // A closed ring repeats its first point at the end, so even a triangle lists four.
        ASSERT_GE(largest->size(), 4u);
        EXPECT_EQ(largest->front(), largest->back());
        // Flat rings: no edge leaps across the map (only the map's bottom edge under Antarctica).
        for (size_t i = 0; i + 1 < largest->size(); ++i) {
            const glm::vec2 a = (*largest)[i], b = (*largest)[i + 1];
            // A jump of more than 180 degrees of longitude means a ring crossed the date line
            // without being cut there. An edge from (180, -90) to (-180, -90) is 360 degrees long
            // but passes, since both ends lie exactly on the pole.
            EXPECT_TRUE(std::abs(a.x - b.x) <= 180.0f || (a.y == b.y && std::abs(a.y) == 90.0f))
                << a.x << "," << a.y << " -> " << b.x << "," << b.y;
        }
    }
    for (const char* name :
         {"Democratic Republic of the Congo", "Bosnia and Herzegovina", "Central African Republic",
          "United States of America", "Russia", "Antarctica"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

TEST(CountryResourcesTest, PopulationsUseTheOutlineNames) {
    const std::string outlinePath = CountryOutlines::defaultPath();
    // The population table is looked for in the same folder as the outlines.
    const std::string populationPath =
        outlinePath.substr(0, outlinePath.rfind('/')) + "/countries_population.json";
    std::ifstream in(populationPath);
    ASSERT_TRUE(in.good()) << populationPath;
    // With exceptions turned off, malformed text yields a discarded value, which the array check
    // below rejects.
    const auto table = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(table.is_array());
    const auto outlines = CountryOutlines::load(outlinePath);
    std::set<std::string> names;
    for (const auto& c : outlines->countries) names.insert(c.name);
    std::map<std::string, int64_t> population;
    for (const auto& row : table) {
        ASSERT_TRUE(row["country"].is_string());
        ASSERT_TRUE(row["population"].is_number_integer());
        const std::string name = row["country"].get<std::string>();
        // This works in one direction: a row must match an outline, but an outline without a row
        // is not reported here.
        EXPECT_EQ(names.count(name), 1u) << name;
        EXPECT_TRUE(population.emplace(name, row["population"].get<int64_t>()).second) << name;
    }
    // Indexing the map adds a zero for a missing name, so a country absent from the table fails
    // its comparison too.
    EXPECT_GT(population["China"], 1'000'000'000);
    EXPECT_GT(population["Democratic Republic of the Congo"], 50'000'000);
    EXPECT_GT(population["United States of America"], 300'000'000);
}

}  // namespace
}  // namespace orbiclast
