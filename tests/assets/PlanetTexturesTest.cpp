/*
 * Checks the generated planet textures by measuring their pixels. The images are
 * longitude/latitude maps: columns run from -180 to 180 and rows from south to north, which is why
 * the first and last column must meet and why a place can be looked up by its coordinates. Earth
 * takes its land from country outlines, loaded once and shared by the tests, and must still show
 * land and sea without them. Fixed seeds make the output repeatable, down to hashes of the pixel
 * bytes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "assets/AssetCache.h"
#include "assets/CountryOutlines.h"
#include "assets/PlanetTextures.h"

namespace orbiclast {
namespace {

// Mean absolute byte difference between two columns.
double columnDifference(const ImageData& image, int a, int b) {
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 4; ++c)
            sum += std::abs(int(image.pixel(a, y)[c]) - int(image.pixel(b, y)[c]));
    return sum / (image.height * 4.0);
}

// A plain mean over pixels: a row near a pole counts as much as the equator's, though it covers
// far less of the globe, so polar colours weigh heavily in it.
glm::vec4 meanColor(const ImageData& image) {
    glm::vec4 sum(0.0f);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) sum += image.color(x, y);
    return sum / float(image.width * image.height);
}

// The pixel whose centre is nearest to (lon, lat).
glm::ivec2 pixelAt(const ImageData& image, float lon, float lat) {
    // With 512 columns, longitude 10 gives 190 / 360 * 512 = 270.2, so column 270. Longitude 180
    // would land one past the last column, which the clamp prevents.
    const int x = std::clamp(int((lon + 180.0f) / 360.0f * float(image.width)), 0, image.width - 1);
    const int y =
        std::clamp(int((lat + 90.0f) / 180.0f * float(image.height)), 0, image.height - 1);
    return {x, y};
}

const CountryOutlines& outlines() {
    static const auto loaded = CountryOutlines::load(CountryOutlines::defaultPath());
    return *loaded;
}

// Neighbours across the seam differ no more than neighbours anywhere else.
TEST(PlanetTexturesTest, EveryPlanetIsSeamlessAtTheDateLine) {
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        SCOPED_TRACE(PlanetTextures::name(id));
        const ImageData image =
            PlanetTextures::make(id, 256, 128, PlanetTextures::kDefaultSeed,
                                 id == PlanetTextures::kEarth ? &outlines() : nullptr);
        ASSERT_FALSE(image.empty());
        // The average step between adjacent columns measures the planet's own roughness: a busy
        // surface allows a bigger step at the seam than a smooth one.
        double interior = 0.0;
        for (int x = 0; x + 1 < image.width; ++x) interior += columnDifference(image, x, x + 1);
        interior /= image.width - 1;
        // The extra 1 is one byte level of slack for planets that hardly change between columns;
        // an interior average of 2 gives a limit of 7.
        EXPECT_LE(columnDifference(image, 0, image.width - 1), 3.0 * interior + 1.0);
    }
}

// Catches a shuffled catalogue: each id must carry its own planet's look.
TEST(PlanetTexturesTest, EachPlanetHasItsCharacteristicColour) {
    struct Case {
        int id;
        const char* look;
        std::function<bool(glm::vec4)> holds;
    };
    // The conditions compare channels of the mean colour loosely, which leaves room to retune a
    // palette while a swapped planet shows up.
    const Case cases[] = {
        {0, "grey",
         [](glm::vec4 c) { return std::abs(c.x - c.z) < 0.06f && c.y > 0.3f && c.y < 0.7f; }},
        {1, "pale yellow",
         [](glm::vec4 c) { return c.x > 0.7f && c.y > 0.6f && c.z < c.y - 0.15f; }},
        {2, "mostly blue sea", [](glm::vec4 c) { return c.z > c.x + 0.1f; }},
        {3, "rust", [](glm::vec4 c) { return c.x > c.y + 0.2f && c.x > c.z + 0.3f; }},
        {4, "warm bands", [](glm::vec4 c) { return c.x > c.z + 0.15f; }},
        {5, "pale gold", [](glm::vec4 c) { return c.x > 0.65f && c.x > c.z + 0.2f; }},
        {6, "pale cyan",
         [](glm::vec4 c) { return c.z > c.x + 0.15f && c.y > c.x + 0.15f && c.y > 0.7f; }},
        {7, "deep blue", [](glm::vec4 c) { return c.z > 0.5f && c.z > c.x + 0.35f; }},
        {8, "beige", [](glm::vec4 c) { return c.x > c.z + 0.1f && c.y > 0.4f; }},
        {9, "violet", [](glm::vec4 c) { return c.z > c.y + 0.1f && c.x > c.y + 0.1f; }},
        {10, "dark teal", [](glm::vec4 c) { return c.y + c.z > 2.0f * c.x + 0.1f && c.x < 0.35f; }},
        {11, "dark grey", [](glm::vec4 c) { return c.x < 0.35f && std::abs(c.x - c.z) < 0.06f; }},
        {12, "icy white", [](glm::vec4 c) { return c.x > 0.75f && c.z >= c.x; }},
    };
    for (const Case& c : cases) {
        const ImageData image =
            PlanetTextures::make(c.id, 128, 64, PlanetTextures::kDefaultSeed,
                                 c.id == PlanetTextures::kEarth ? &outlines() : nullptr);
        const glm::vec4 m = meanColor(image);
        EXPECT_TRUE(c.holds(m)) << PlanetTextures::name(c.id) << " should look " << c.look
                                << ", mean colour " << m.x << " " << m.y << " " << m.z;
    }
}

TEST(PlanetTexturesTest, EarthShowsLandAndSeaWhereTheyAre) {
    struct Place {
        const char* name;
        float lon, lat;
        bool land;
    };
    // The places lie on both sides of the map's axes, so a flipped map fails: mirrored east to
    // west, the Amazon entry would read 60 east, 5 south, which is open ocean.
    const Place places[] = {
        {"Sahara", 10, 23, true},
        {"mid-Atlantic", -35, 30, false},
        {"Amazon", -60, -5, true},
        {"Pacific", -150, 0, false},
        {"central Australia", 134, -25, true},
        {"Indian Ocean", 75, -20, false},
        {"France, east of Greenwich", 2.5f, 46.5f, true},
        {"Bay of Biscay, west of it", -4, 45.5f, false},
        {"Congo, right of centre", 22, 0, true},
        {"Great Plains, left", -100, 40, true},
        {"Siberia", 100, 62, true},
        {"Antarctica", 40, -80, true},
    };
    const PlanetTextures::Earth earth =
        PlanetTextures::makeEarth(512, 256, PlanetTextures::kDefaultSeed, &outlines());
    for (const Place& p : places) {
        const glm::ivec2 px = pixelAt(earth.oceanMask, p.lon, p.lat);
        const bool water = earth.oceanMask.pixel(px.x, px.y)[0] > 127;
        EXPECT_EQ(!water, p.land) << p.name;
    }
    // And the colours say so too: sand, forest, deep water.
    const glm::ivec2 sahara = pixelAt(earth.color, 10, 23);
    const glm::vec4 sand = earth.color.color(sahara.x, sahara.y);
    EXPECT_GT(sand.x, sand.z + 0.2f);
    const glm::ivec2 amazon = pixelAt(earth.color, -60, -5);
    const glm::vec4 forest = earth.color.color(amazon.x, amazon.y);
    EXPECT_GT(forest.y, forest.x);
    EXPECT_GT(forest.y, forest.z);
    const glm::ivec2 pacific = pixelAt(earth.color, -150, 0);
    const glm::vec4 sea = earth.color.color(pacific.x, pacific.y);
    EXPECT_GT(sea.z, sea.x + 0.2f);
}

TEST(PlanetTexturesTest, EarthWithoutOutlinesStillHasLandAndSea) {
    const PlanetTextures::Earth earth =
        PlanetTextures::makeEarth(128, 64, PlanetTextures::kDefaultSeed, nullptr);
    // The mask is bright over water, so its mean is roughly the share of water. The wide limits
    // leave the coastline free but reject a planet that is nearly all sea.
    const double water = meanColor(earth.oceanMask).x;
    EXPECT_GT(water, 0.3);
    EXPECT_LT(water, 0.9);
}

// The two ids tried in make lie just outside the valid range 0 to kCount - 1, and the zero size
// goes with a valid id, so each check has a single cause. An unknown name must be an empty string,
// not null.
TEST(PlanetTexturesTest, UnknownIdsAndSizesGiveEmptyImages) {
    EXPECT_TRUE(PlanetTextures::make(-1, 64, 32).empty());
    EXPECT_TRUE(PlanetTextures::make(PlanetTextures::kCount, 64, 32).empty());
    EXPECT_TRUE(PlanetTextures::make(3, 0, 0).empty());
    EXPECT_STREQ(PlanetTextures::name(6), "Uran");
    EXPECT_STREQ(PlanetTextures::name(99), "");
}

// Golden hashes of small seeded textures. A change here means every player's cached textures
// change too: update the value only together with PlanetTextures::version.
TEST(PlanetTexturesTest, SeededOutputIsStable) {
    struct Case {
        int id;
        uint64_t hash;
    };
    const Case cases[] = {
        {3, 0xca41e5aa4ec1c4d3ull}, {4, 0x190b377ce50fe0bfull}, {10, 0x648004f757b24b0dull}};
    for (const Case& c : cases) {
        // Made twice first, so that a hash mismatch below means changed output and not output that
        // varies from call to call.
        const ImageData a = PlanetTextures::make(c.id, 64, 32, 7);
        const ImageData b = PlanetTextures::make(c.id, 64, 32, 7);
        ASSERT_EQ(a.pixels, b.pixels);
        const uint64_t hash = AssetCache::checksum(a.pixels.data(), a.byteSize());
        EXPECT_EQ(hash, c.hash) << PlanetTextures::name(c.id) << " hash 0x" << std::hex << hash;
    }
    // Without this an ignored seed would go unnoticed, since the checks above use seed 7
    // throughout.
    EXPECT_NE(PlanetTextures::make(3, 64, 32, 7).pixels, PlanetTextures::make(3, 64, 32, 8).pixels);
}

}  // namespace
}  // namespace orbiclast
