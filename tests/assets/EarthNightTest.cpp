/*
 * Paints night lights and a country id map from outlines and populations, then checks how the
 * lights are packed into Earth's texture. The first test reads both painted images texel by texel,
 * using the ids to decide which country each light belongs to. The second works on tiny
 * hand-filled images so that each blended value can be worked out on paper.
 */
#include <gtest/gtest.h>

#include "assets/CountryOutlines.h"
#include "assets/EarthNight.h"
#include "assets/GameAssets.h"

namespace orbiclast {
namespace {

// Two countries in one small world: a crowded square and an empty one.
TEST(EarthNight, LightsFollowDensityAndIdsNameTheRecordUnderEachTexel) {
    const auto outlines = CountryOutlines::parse(R"({"features":[
        {"properties":{"ADMIN":"Crowded"},"geometry":{"coordinates":[[[[0,0],[40,0],[40,40],[0,40],[0,0]]]]}},
        {"properties":{"ADMIN":"Empty"},"geometry":{"coordinates":[[[[-90,-40],[-50,-40],[-50,0],[-90,0],[-90,-40]]]]}}]})");
    ASSERT_TRUE(outlines);
    // The second country is left out of the table, which must count as having no people.
    const std::unordered_map<std::string, int64_t> people = {{"Crowded", 5000000000LL}};
    const EarthNight night = EarthNight::paint(*outlines, people, 360, 180, 1);
    ASSERT_EQ(night.lights.width, 360);

    // The map has one texel per degree, so longitude 20 and latitude 20 give texel (200, 110).
    auto texel = [](glm::vec2 lonLat) {
        return glm::ivec2(static_cast<int>(lonLat.x + 180.0f), static_cast<int>(lonLat.y + 90.0f));
    };
    auto id = [&](glm::vec2 lonLat) {
        const glm::ivec2 t = texel(lonLat);
        const uint8_t* p = night.countryIds.pixel(t.x, t.y);
        // The id is stored low byte first. Zero means no country, and a country's id is its place
        // in the outlines plus one.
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
            // The low byte is enough here, since the highest id is 2.
            const int owner = night.countryIds.pixel(x, y)[0];
            (owner == 1 ? crowded : owner == 2 ? empty : sea) += light;
        }
    EXPECT_GT(crowded, 0);
    EXPECT_EQ(empty, 0);  // nobody lives there
    EXPECT_EQ(sea, 0);
}

// The city light goes into the alpha of Earth's texture, resampled when the sizes differ; the
// colour stays, and longitude wraps (the first column blends with the last).
TEST(EarthNight, CityLightIsPackedIntoTheAlphaOfEarthsTexture) {
    ImageData night(2, 1);
    night.pixels = {0, 0, 0, 255, 200, 0, 0, 255};
    ImageData earth(4, 2);
    // Each byte gets a different value, so a colour moved to another texel or channel shows up.
    for (size_t i = 0; i < earth.pixels.size(); ++i) earth.pixels[i] = static_cast<uint8_t>(i);
    const ImageData before = earth;
    GameAssets::packNightLights(earth, night);
    // Texel centres fall at -0.25, 0.25, 0.75 and 1.25 in the two-texel night image, whose reds
    // are 0 and 200. The first blends a quarter of the wrapped 200 with 0, giving 50; the last
    // blends three quarters of 200 with the wrapped 0, giving 150.
    const uint8_t expected[4] = {50, 50, 150, 150};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            const size_t at = (static_cast<size_t>(y) * 4 + static_cast<size_t>(x)) * 4;
            EXPECT_EQ(earth.pixels[at + 3], expected[x]) << x << "," << y;
            for (size_t c = 0; c < 3; ++c) EXPECT_EQ(earth.pixels[at + c], before.pixels[at + c]);
        }
    }
    ImageData untouched = before;
    GameAssets::packNightLights(untouched, ImageData{});
    EXPECT_EQ(untouched.pixels, before.pixels) << "no night texture: nothing to pack";
}

}  // namespace
}  // namespace orbiclast
