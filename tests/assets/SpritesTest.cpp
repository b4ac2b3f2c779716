/*
 * Renders the generated sprites at small sizes and judges them by their alpha channel, which every
 * test here reads through alphaAt. The checks are thresholds and comparisons between pixels, not
 * stored pictures, so a sprite can be restyled as long as its fade, gaps, coverage and
 * distinctness hold.
 */
#include <gtest/gtest.h>

#include <set>

#include "assets/AssetCache.h"
#include "assets/Sprites.h"
#include "assets/ToolIcons.h"

namespace orbiclast {
namespace {

float alphaAt(const ImageData& image, int x, int y) {
    return image.color(x, y).w;
}

TEST(SpritesTest, MarkersAreSoftSpotsOnTransparency) {
    for (int k = 0; k < Sprites::kMarkerCount; ++k) {
        const auto kind = static_cast<MarkerSprite>(k);
        SCOPED_TRACE(Sprites::markerName(kind));
        const ImageData m = Sprites::marker(kind, 64);
        ASSERT_EQ(m.width, 64);
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
            EXPECT_EQ(alphaAt(m, x, y), 0.0f);
        EXPECT_GT(alphaAt(m, 32, 32), 0.35f);
        // A spot with a hard rim would have hardly any pixels in this alpha range, so the count
        // tells a fade from a cut.
        int partial = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                partial += alphaAt(m, x, y) > 0.05f && alphaAt(m, x, y) < 0.3f;
        EXPECT_GT(partial, 40) << "the edge should fade, not cut off";
    }
}

TEST(SpritesTest, RingHasDenseBandsAndADivision) {
    const ImageData ring = Sprites::ring(512, 4);
    float densest = 0.0f;
    float division = 1.0f;
    for (int x = 0; x < ring.width; ++x) {
        const float a = alphaAt(ring, x, 0);
        // Alpha may vary only along x: the first and last of the four rows must agree.
        EXPECT_EQ(a, alphaAt(ring, x, 3));
        densest = std::max(densest, a);
        // The texel's centre as a fraction of the width. At 512 texels the division is sought in x
        // = 312 to 332.
        const float r = (float(x) + 0.5f) / float(ring.width);
        if (r > 0.61f && r < 0.65f) division = std::min(division, a);
    }
    EXPECT_GT(densest, 0.7f);
    EXPECT_LT(division, 0.1f);
    EXPECT_LT(alphaAt(ring, 0, 0), 0.05f);
    EXPECT_LT(alphaAt(ring, ring.width - 1, 0), 0.05f);
}

TEST(SpritesTest, CloudsCoverPartOfTheSkyAndWrapAround) {
    const ImageData clouds = Sprites::clouds(256, 128);
    double cover = 0.0;
    double seam = 0.0;
    double inner = 0.0;
    for (int y = 0; y < clouds.height; ++y) {
        for (int x = 0; x < clouds.width; ++x) cover += alphaAt(clouds, x, y);
        seam += std::abs(alphaAt(clouds, 0, y) - alphaAt(clouds, clouds.width - 1, y));
        inner += std::abs(alphaAt(clouds, 127, y) - alphaAt(clouds, 128, y));
    }
    cover /= clouds.width * clouds.height;
    EXPECT_GT(cover, 0.15);
    EXPECT_LT(cover, 0.75);
    // The wrap from last column to first may differ about as much as two neighbouring middle
    // columns do. The added 1.0 keeps a nearly flat middle from making the limit impossibly tight.
    EXPECT_LE(seam, 3.0 * inner + 1.0);
}

TEST(ToolIconsTest, EveryToolHasItsOwnVisibleIcon) {
    std::set<uint64_t> seen;
    for (int t = 0; t < ToolIcons::kCount; ++t) {
        SCOPED_TRACE(ToolIcons::toolName(t));
        const ImageData icon = ToolIcons::make(t, 48);
        ASSERT_EQ(icon.width, 48);
        int opaque = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) opaque += alphaAt(icon, x, y) > 0.9f;
        // At least a twelfth of the icon must be nearly opaque: more than 192 of 2304 pixels.
        EXPECT_GT(opaque, 48 * 48 / 12);
        EXPECT_EQ(alphaAt(icon, 0, 0), 0.0f);
        // The insertion fails when an earlier tool gave the same pixels.
        EXPECT_TRUE(seen.insert(AssetCache::checksum(icon.pixels.data(), icon.byteSize())).second);
    }
    EXPECT_TRUE(ToolIcons::make(10).empty());
    EXPECT_STREQ(ToolIcons::toolName(7), "ALLIEN_SHIP");
}

}  // namespace
}  // namespace orbiclast
