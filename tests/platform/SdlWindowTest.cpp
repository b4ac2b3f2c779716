#include <gtest/gtest.h>

#include "platform/sdl/SdlWindow.h"

namespace orbiclast {
namespace {

TEST(SdlWindowInput, PointerIsScaledToDrawablePixelsWithTheOriginAtTheBottom) {
    // A high-DPI window: 1280 x 720 units drawn at 2560 x 1440 pixels.
    const glm::ivec2 units(1280, 720), pixels(2560, 1440);
    const glm::vec2 topLeft = SdlWindow::toDrawablePixels({0, 0}, units, pixels);
    EXPECT_FLOAT_EQ(topLeft.x, 0.0f);
    EXPECT_FLOAT_EQ(topLeft.y, 1439.0f);
    const glm::vec2 middle = SdlWindow::toDrawablePixels({640, 360}, units, pixels);
    EXPECT_FLOAT_EQ(middle.x, 1280.0f);
    EXPECT_FLOAT_EQ(middle.y, 719.0f);
    // Plain screens map one to one.
    EXPECT_EQ(SdlWindow::toDrawablePixels({10, 700}, units, units), glm::vec2(10, 19));
}

TEST(SdlWindowInput, TouchesUseTheWholeDrawable) {
    const glm::vec2 p = SdlWindow::touchToDrawablePixels({0.25f, 0.25f}, {2000, 1000});
    EXPECT_FLOAT_EQ(p.x, 500.0f);
    EXPECT_FLOAT_EQ(p.y, 750.0f);
}

}  // namespace
}  // namespace orbiclast
