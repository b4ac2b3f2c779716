#include <gtest/gtest.h>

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
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    ScreenCapture::setReader(nullptr);

    // A folder that cannot be made is a reported failure, not a crash.
    EXPECT_FALSE(ScreenCapture::writePng(*red, "/proc/orbiclast/x.png"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orbiclast
