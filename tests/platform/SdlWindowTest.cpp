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

TEST(SdlWindowDisplay, AWindowNobodyWouldSeeIsRefusedUnlessThePlayerChoseTheDriver) {
    struct Case {
        const char* name;
        DisplayEnvironment env;
        const char* chosenDriver;  // "" before SDL video starts
        const char* problem;       // expected in the reason; null: the window may open
    };
    const Case cases[] = {
        {"no display variables", {"", "", ""}, "", "neither DISPLAY nor WAYLAND_DISPLAY"},
        {"X display", {":0", "", ""}, "", nullptr},
        {"Wayland display", {"", "wayland-0", ""}, "", nullptr},
        {"X driver on X", {":0", "", ""}, "x11", nullptr},
        {"fell back on offscreen", {":0", "", ""}, "offscreen", "offscreen video driver"},
        {"fell back on dummy", {"", "wayland-0", ""}, "dummy", "dummy video driver"},
        {"player chose offscreen", {"", "", "offscreen"}, "offscreen", nullptr},
        {"player chose a console driver", {"", "", "kmsdrm"}, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = SdlWindow::displayProblem(c.env, c.chosenDriver);
        if (c.problem) {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "");
        }
    }
}

}  // namespace
}  // namespace orbiclast
