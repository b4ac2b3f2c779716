#pragma once

#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/ImageData.h"
#include "platform/sdl/InputSink.h"

namespace orbiclast {

// Creation parameters of the game window.
struct WindowDef {
    std::string title = "Orbiclast";
    int width = 1280;  // window units; the drawable may be larger on high-DPI screens
    int height = 720;
    bool fullscreen = false;  // desktop-sized borderless fullscreen
    bool resizable = true;
    bool vsync = true;  // adaptive where the driver has it, else plain
    // Desktop identity: the window class (X11) and app id (Wayland) the desktop file names,
    // and the picture the window manager shows; empty values leave SDL's defaults.
    std::string appId;
    ImageData icon;
    // Where the renderer keeps the driver's binaries of its shader programs between starts
    // (GlRenderer::Settings::programCacheDir); empty keeps none.
    std::string programCacheDir;
};

// What decides whether a window would reach the player's screen.
struct DisplayEnvironment {
    std::string display;          // $DISPLAY
    std::string waylandDisplay;   // $WAYLAND_DISPLAY
    std::string requestedDriver;  // $SDL_VIDEODRIVER: the player chose the video driver
    // The environment of this process.
    static DisplayEnvironment current();
};

// The SDL2 window with its OpenGL 3.3 core context (current on the opening thread). It keeps
// Screen's size and DPI scale up to date and turns SDL events into InputSink calls. F11 toggles
// fullscreen (the key is still delivered). Closing the window or a quit request from the
// system sets `quitRequested`; the caller ends its loop and destroys the window.
class SdlWindow {
public:
    // Null (logged with the reason) when SDL video, the window or a GL 3.3 core context cannot
    // be had, or when the window would be seen by nobody: no display in the environment, or
    // SDL fell back on its off-screen or dummy driver without the player asking for it.
    static std::unique_ptr<SdlWindow> open(const WindowDef& def);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Handles every pending event, feeding `sink` (may be null to drop input).
    void pollEvents(InputSink* sink);
    bool quitRequested() const;
    void requestQuit();

    void swapBuffers();
    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    bool fullscreen() const;
    void setFullscreen(bool on);
    void setTitle(const std::string& title);
    // 1 vsync, -1 adaptive vsync, 0 none (what the driver accepted, not what it keeps).
    int swapInterval() const;
    // Refresh rate of the display the window is on, in Hz; 0 when unknown.
    int refreshRate() const;

    // Window units (origin top left) to drawable pixels (origin bottom left), as input arrives.
    static glm::vec2 toDrawablePixels(const glm::vec2& windowPoint, const glm::ivec2& windowSize,
                                      const glm::ivec2& drawableSize);
    // A touch's normalized position (0..1, origin top left) to drawable pixels.
    static glm::vec2 touchToDrawablePixels(const glm::vec2& normalized,
                                           const glm::ivec2& drawableSize);

    // Why a window would not reach a screen here; empty when it would. `chosenDriver` is the
    // driver SDL picked, or empty before SDL video starts.
    static std::string displayProblem(const DisplayEnvironment& env,
                                      const std::string& chosenDriver);

    // True when a window could be opened here at all (SDL video initialises); for tests that
    // skip without a display.
    static bool videoAvailable();

private:
    struct Impl;
    explicit SdlWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiclast
