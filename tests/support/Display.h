#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/SdlWindow.h"

namespace orbiclast::test {

// A display is named (the test command starts Xvfb and sets DISPLAY): a window that does not
// open is then a fault to report, never a reason to skip.
inline bool displayExpected() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

}  // namespace orbiclast::test

// Skips a rendering test only on a machine that names no display; where one is named, a video
// system that cannot be reached fails the test. Use at the top of a test or SetUp.
#define ORBICLAST_REQUIRE_VIDEO()                                                              \
    do {                                                                                       \
        if (!::orbiclast::SdlWindow::videoAvailable()) {                                       \
            if (::orbiclast::test::displayExpected()) {                                        \
                FAIL() << "a display is named but SDL could not reach it";                     \
            }                                                                                  \
            GTEST_SKIP() << "no display named: rendering tests skipped";                      \
        }                                                                                      \
    } while (false)

// After a window was asked for: a missing one fails where a display is named.
#define ORBICLAST_REQUIRE_WINDOW(window)                                                       \
    do {                                                                                       \
        if (!(window)) {                                                                       \
            if (::orbiclast::test::displayExpected()) FAIL() << "no window could be opened";   \
            GTEST_SKIP() << "no window could be opened without a display";                    \
        }                                                                                      \
    } while (false)
