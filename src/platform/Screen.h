#pragma once

namespace orbiclast {

// Size of the drawable surface in pixels (the window's drawable size on high-DPI screens, not
// its size in window units). The window backend sets it at start and on every resize; the
// headless backend keeps the default 1280 x 720. Cameras without a target texture and the UI
// canvases read it.
class Screen {
public:
    static int width();
    static int height();
    static void setSize(int width, int height);  // values below 1 are raised to 1
    // Drawable pixels per window unit (2 on a typical high-DPI laptop); 1 without a window.
    static float dpiScale();
    static void setDpiScale(float scale);

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
};

}  // namespace orbiclast
