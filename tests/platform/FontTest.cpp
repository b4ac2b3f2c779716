#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Font.h"

namespace orbiclast {
namespace {

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::defaultFont();
        if (!font) GTEST_SKIP() << "no system font (fonts-dejavu-core) on this machine";
    }
    std::shared_ptr<Font> font;
};

TEST_F(FontTest, CentredTextSitsInTheMiddleOfItsBox) {
    const UiRect box{{100, 100}, {300, 140}};
    const auto layout = font->layout("Rocket", 20, box, TextAnchor::MiddleCenter, false);
    ASSERT_EQ(layout.quads.size(), 6u);
    UiRect ink = layout.quads.front().rect;
    for (const auto& q : layout.quads) {
        ink.min = glm::min(ink.min, q.rect.min);
        ink.max = glm::max(ink.max, q.rect.max);
    }
    EXPECT_NEAR(ink.center().x, 200.0f, 3.0f);
    EXPECT_NEAR(ink.center().y, 120.0f, 5.0f);
    EXPECT_GT(ink.width(), 40.0f);
    EXPECT_LT(ink.height(), 22.0f);
    // The glyphs' coordinates point into the atlas.
    for (const auto& q : layout.quads) {
        EXPECT_GE(q.uv.min.x, 0.0f);
        EXPECT_LE(q.uv.max.y, 1.0f);
        EXPECT_LT(q.uv.min.y, q.uv.max.y);
    }
}

TEST_F(FontTest, WrapBreaksAtSpacesToFitTheBox) {
    const UiRect box{{0, 0}, {120, 400}};
    const std::string text = "Democratic Republic of the Congo";
    const auto wrapped = font->layout(text, 18, box, TextAnchor::UpperLeft, true);
    ASSERT_GT(wrapped.lineWidths.size(), 1u);
    for (float w : wrapped.lineWidths) EXPECT_LE(w, 120.5f);
    const auto single = font->layout(text, 18, box, TextAnchor::UpperLeft, false);
    EXPECT_EQ(single.lineWidths.size(), 1u);
    EXPECT_NEAR(single.lineWidths[0], font->measureWidth(text, 18), 0.5f);
    // Explicit breaks always count.
    EXPECT_EQ(font->layout("a\nb\nc", 18, box, TextAnchor::UpperLeft, false).lineWidths.size(), 3u);
}

TEST_F(FontTest, RightAlignmentEndsAtTheBoxEdge) {
    const UiRect box{{0, 0}, {500, 50}};
    const auto layout = font->layout("1.2M", 24, box, TextAnchor::MiddleRight, false);
    ASSERT_FALSE(layout.quads.empty());
    EXPECT_NEAR(layout.quads.back().rect.max.x, 500.0f, 4.0f);
}

TEST_F(FontTest, AtlasesForManySizesStayBounded) {
    auto own = Font::load(Font::kSystemDefaultPath);
    if (!own) GTEST_SKIP() << "DejaVu Sans is not installed";
    const auto& first = own->atlas(10);
    const auto texture = first.texture;
    for (int px = 11; px < 40; ++px) own->atlas(static_cast<float>(px));
    EXPECT_LE(own->atlasCount(), Font::kMaxAtlases);
    EXPECT_EQ(texture->width(), own->atlas(10).texture->width());  // made again on demand
    EXPECT_FALSE(
        own->layout("x", 10, UiRect{{0, 0}, {50, 50}}, TextAnchor::UpperLeft, false).quads.empty());
}

TEST(FontText, Utf8DecodesAccentsAndReplacesBrokenBytes) {
    const auto cps = Font::decodeUtf8("C\xC3\xB4te");
    ASSERT_EQ(cps.size(), 4u);
    EXPECT_EQ(cps[1], 0xF4u);
    EXPECT_EQ(Font::decodeUtf8("a\xC3"), (std::vector<uint32_t>{'a', '?'}));
    EXPECT_EQ(Font::decodeUtf8("\x80z"), (std::vector<uint32_t>{'?', 'z'}));
}

TEST(FontText, MissingFontFileIsNoFontNotACrash) {
    EXPECT_EQ(Font::load("/no/such/font.ttf"), nullptr);
    EXPECT_EQ(Font::load(std::filesystem::temp_directory_path().string()), nullptr);
}

}  // namespace
}  // namespace orbiclast
