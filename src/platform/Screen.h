#pragma once

#include <functional>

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

    // Fullscreen as the window backend reports and applies it; without a window the request
    // is only remembered.
    static bool fullscreen();
    static void setFullscreen(bool on);
    // The window backend's way of applying a request and of reading the window's state (null:
    // none; the remembered request answers).
    static void setFullscreenHandlers(std::function<void(bool)> apply, std::function<bool()> query);

    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
};

}  // namespace orbiclast
