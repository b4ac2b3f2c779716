#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Texture.h"

namespace orbiclast {
namespace {

std::vector<uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Texture2D, PngRoundTripKeepsPixelsAndRowZeroAtTheBottom) {
    Texture2D t(3, 2);
    t.setPixel32(0, 0, {255, 0, 0, 255});  // bottom left
    t.setPixel32(2, 1, {0, 0, 255, 128});  // top right
    const auto png = t.encodeToPng();
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(png[1], 'P');
    auto back = Texture2D::decodeImage(png);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width(), 3);
    EXPECT_EQ(back->height(), 2);
    EXPECT_EQ(back->rawData(), t.rawData());
    EXPECT_EQ(Texture2D::decodeImage({1, 2, 3}), nullptr);
    EXPECT_EQ(Texture2D::decodeImage({}), nullptr);
}

TEST(Texture2D, DecodesPngsWithoutAPaletteOnly) {
    // The decoder fills what these leave out from memory it never set, so the same bytes
    // could give other pixels each time: a 2 x 2 palette picture using entries its palette
    // lacks, and grey maps (another format) with no rows or cut short.
    const std::vector<uint8_t> palette = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0x45,
        0x68, 0xfd, 0x16, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00,
        0xff, 0x00, 0xd2, 0x87, 0xef, 0x71, 0x00, 0x00, 0x00, 0x01, 0x74, 0x52, 0x4e, 0x53, 0x80,
        0xad, 0x5e, 0x5b, 0x46, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63,
        0x5a, 0x60, 0x04, 0x42, 0x00, 0x00, 0x0c, 0x00, 0x03, 0x2b, 0x63, 0xcb, 0x50, 0x00, 0x00,
        0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    EXPECT_EQ(Texture2D::decodeImage(palette), nullptr);
    using namespace std::string_literals;
    for (const std::string& grey : {"P5\n2 \xc9\n255\n\x00\xff"s, "P5\n22 1\n255\n\x01"s}) {
        EXPECT_EQ(Texture2D::decodeImage({grey.begin(), grey.end()}), nullptr);
    }
}

TEST(Texture2D, RefusesCompressedDataWithCodesDeflateDoesNotHave) {
    // A 693 x 3 RGBA picture, every chunk whole, whose data uses distance code 30: the decoder
    // took it and copied bytes it never wrote, so each decode could give other pixels.
    const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x02, 0xb5, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0x71,
        0xb9, 0xdc, 0xca, 0x00, 0x00, 0x00, 0x67, 0x49, 0x44, 0x41, 0x54, 0x78, 0x5e, 0x63, 0x64,
        0x60, 0x60, 0xf8, 0x0f, 0x22, 0x46, 0x31, 0x03, 0xc3, 0x68, 0x18, 0x8c, 0x86, 0xc1, 0x68,
        0x1a, 0x18, 0x4d, 0x03, 0xa3, 0x69, 0x60, 0x34, 0x0d, 0x8c, 0xa6, 0x81, 0xd1, 0x34, 0x30,
        0x9a, 0x06, 0x86, 0x5f, 0x1a, 0x60, 0x62, 0x18, 0x05, 0xa3, 0x21, 0x30, 0x1a, 0x02, 0xa3,
        0x21, 0x30, 0x1a, 0x02, 0xa3, 0x21, 0x30, 0x1a, 0x02, 0xa3, 0x21, 0x30, 0x1a, 0x02, 0xa3,
        0x21, 0x30, 0x8c, 0x43, 0x60, 0xb4, 0xc1, 0x3b, 0x9a, 0xbc, 0x47, 0x43, 0x60, 0x34, 0x04,
        0x46, 0x43, 0x60, 0x34, 0x04, 0x46, 0x43, 0x60, 0x34, 0x04, 0x46, 0x43, 0x60, 0x34, 0x04,
        0x86, 0xff, 0x27, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xee, 0x7d, 0x14, 0x50, 0x00, 0x00,
        0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    EXPECT_EQ(Texture2D::decodeImage(png), nullptr);
}

TEST(Texture2D, PixelAccessClampsAndBilinearWraps) {
    Texture2D t(2, 1);
    t.setPixel(0, 0, {0, 0, 0, 1});
    t.setPixel(1, 0, {1, 1, 1, 1});
    t.setPixel(5, 5, {1, 0, 0, 1});  // ignored
    EXPECT_EQ(t.getPixel32(-3, 0), t.getPixel32(0, 0));
    // Half-way between the texel centres.
    EXPECT_NEAR(t.getPixelBilinear(0.5f, 0.5f).x, 0.5f, 1e-5f);
    // Across the seam, repeat wraps to the first texel; clamp stays on the last.
    EXPECT_NEAR(t.getPixelBilinear(1.0f, 0.5f).x, 0.5f, 1e-5f);
    t.setWrapMode(TextureWrapMode::Clamp);
    EXPECT_NEAR(t.getPixelBilinear(1.0f, 0.5f).x, 1.0f, 1e-5f);
}

TEST(Texture2D, ApplyAndEditsBumpTheVersion) {
    Texture2D t(4, 4);
    const uint64_t v = t.version();
    t.setPixel32(1, 1, {1, 2, 3, 4});
    EXPECT_EQ(t.version(), v);  // pixel writes wait for apply
    t.apply();
    EXPECT_GT(t.version(), v);
    EXPECT_FALSE(t.setRawData(std::vector<uint8_t>(3)));
}

// One channel's value at (x, y) of an RGBA8 image `width` wide.
int channel(const std::vector<uint8_t>& px, int width, int x, int y, int c) {
    return px[(static_cast<size_t>(y) * width + x) * 4 + c];
}

// The mean texel index under texel `i` of the level below a side of `from` texels: the ramps of
// the test are linear in the index, so their average is the ramp there.
float coveredIndex(int i, int from, int to) {
    const double begin = static_cast<double>(i) * from / to, end = begin + double(from) / to;
    double sum = 0.0;
    for (int k = static_cast<int>(begin); k < end; ++k) {
        sum += k * (std::min<double>(end, k + 1) - std::max<double>(begin, k));
    }
    return static_cast<float>(sum / (end - begin));
}

TEST(HalveRgba8, SizesFollowGlAndEveryTexelAveragesWhatItCovers) {
    struct Case {
        int w, h, expectW, expectH;
    };
    for (const Case& c : {Case{8, 4, 4, 2}, Case{7, 5, 3, 2}, Case{1, 9, 1, 4}, Case{6, 1, 3, 1},
                          Case{1, 1, 1, 1}, Case{3, 3, 1, 1}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Every channel its own ramp, so a swapped axis or channel shows.
        std::vector<uint8_t> px(static_cast<size_t>(c.w) * c.h * 4);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const uint8_t ramp[4] = {static_cast<uint8_t>(30 * x), static_cast<uint8_t>(25 * y),
                                         200, static_cast<uint8_t>(7 * (x + y))};
                std::copy_n(ramp, 4, px.begin() + (static_cast<ptrdiff_t>(y) * c.w + x) * 4);
            }
        }
        std::vector<uint8_t> out{1, 2, 3};
        const glm::ivec2 size = halveRgba8(px.data(), c.w, c.h, out);
        ASSERT_EQ(size, glm::ivec2(c.expectW, c.expectH));
        ASSERT_EQ(out.size(), static_cast<size_t>(size.x) * size.y * 4);
        // Within one step: the weights are whole 256ths.
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                const float fx = coveredIndex(x, c.w, size.x);
                const float fy = coveredIndex(y, c.h, size.y);
                EXPECT_NEAR(channel(out, size.x, x, y, 0), 30.0f * fx, 1.0f);
                EXPECT_NEAR(channel(out, size.x, x, y, 1), 25.0f * fy, 1.0f);
                EXPECT_EQ(channel(out, size.x, x, y, 2), 200);
                EXPECT_NEAR(channel(out, size.x, x, y, 3), 7.0f * (fx + fy), 1.0f);
            }
        }
    }

    // Even sides: the rounded average of the 2x2 below, no bias.
    const std::vector<uint8_t> quad = {0, 255, 1, 3, 1, 255, 1, 3, 0, 0, 2, 3, 0, 0, 1, 4};
    std::vector<uint8_t> one;
    halveRgba8(quad.data(), 2, 2, one);
    EXPECT_EQ(one, (std::vector<uint8_t>{0, 128, 1, 3}));

    // Odd sides keep a picture's mean: a one-texel checker stays mid grey at every level.
    glm::ivec2 size{45, 33};
    std::vector<uint8_t> level(static_cast<size_t>(size.x) * size.y * 4);
    for (size_t i = 0; i < level.size(); ++i) {
        const size_t texel = i / 4;
        level[i] = (texel % 45 + texel / 45) % 2 ? 255 : 0;
    }
    while (size.x > 1 || size.y > 1) {
        std::vector<uint8_t> next;
        size = halveRgba8(level.data(), size.x, size.y, next);
        level = std::move(next);
        for (uint8_t v : level) EXPECT_NEAR(v, 127.5, 16.0) << size.x << "x" << size.y;
    }
}

TEST(ScreenCapture, WithoutAReaderCapturesAnOpaqueScreenSizedImage) {
    ScreenCapture::setReader(nullptr);
    Screen::setSize(320, 200);
    auto shot = ScreenCapture::captureScreenshotAsTexture();
    EXPECT_EQ(shot->width(), 320);
    EXPECT_EQ(shot->getPixel32(10, 10), glm::u8vec4(0, 0, 0, 255));
    Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

TEST(ScreenCapture, WritesThroughTheReaderIntoANewFolder) {
    auto red = std::make_shared<Texture2D>(8, 4, glm::u8vec4(255, 0, 0, 255));
    ScreenCapture::setReader([red] { return red; });
    const auto dir = std::filesystem::temp_directory_path() / "orbiclast_capture_test";
    std::filesystem::remove_all(dir);
    const std::string path = (dir / "sub" / "shared img.png").string();
    ASSERT_TRUE(ScreenCapture::captureScreenshot(path));
    auto back = Texture2D::decodeImage(readAll(path));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getPixel32(7, 3), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "sub"), {}), 1)
        << "nothing beside it";
    ScreenCapture::setReader(nullptr);

    // A folder that cannot be made is a reported failure, not a crash.
    EXPECT_FALSE(ScreenCapture::writePng(*red, "/proc/orbiclast/x.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbiclast
