#include <gtest/gtest.h>

#include "content/CountryOutlines.h"
#include "content/EarthNight.h"

namespace orbiclast {
namespace {

// Two countries in one small world: a crowded square and an empty one.
TEST(EarthNight, LightsFollowDensityAndIdsNameTheRecordUnderEachTexel) {
    const auto outlines = CountryOutlines::parse(R"({"features":[
        {"properties":{"ADMIN":"Crowded"},"geometry":{"coordinates":[[[[0,0],[40,0],[40,40],[0,40],[0,0]]]]}},
        {"properties":{"ADMIN":"Empty"},"geometry":{"coordinates":[[[[-90,-40],[-50,-40],[-50,0],[-90,0],[-90,-40]]]]}}]})");
    ASSERT_TRUE(outlines);
    const std::unordered_map<std::string, int64_t> people = {{"Crowded", 5000000000LL}};
    const EarthNight night = EarthNight::paint(*outlines, people, 360, 180, 1);
    ASSERT_EQ(night.lights.width, 360);

    auto texel = [](glm::vec2 lonLat) {
        return glm::ivec2(static_cast<int>(lonLat.x + 180.0f), static_cast<int>(lonLat.y + 90.0f));
    };
    auto id = [&](glm::vec2 lonLat) {
        const glm::ivec2 t = texel(lonLat);
        const uint8_t* p = night.countryIds.pixel(t.x, t.y);
        return p[0] + 256 * p[1];
    };
    EXPECT_EQ(id({20, 20}), 1);
    EXPECT_EQ(id({-70, -20}), 2);
    EXPECT_EQ(id({100, -60}), 0);

    int crowded = 0;
    int empty = 0;
    int sea = 0;
    for (int y = 0; y < 180; ++y)
        for (int x = 0; x < 360; ++x) {
            const int light = night.lights.pixel(x, y)[0];
            const int owner = night.countryIds.pixel(x, y)[0];
            (owner == 1 ? crowded : owner == 2 ? empty : sea) += light;
        }
    EXPECT_GT(crowded, 0);
    EXPECT_EQ(empty, 0);  // nobody lives there
    EXPECT_EQ(sea, 0);
}

}  // namespace
}  // namespace orbiclast
