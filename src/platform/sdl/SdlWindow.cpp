#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <sched.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Screen.h"

namespace orbiclast {

struct SdlWindow::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool quit = false;
    int interval = 0;
    glm::ivec2 drawable{1, 1};
    glm::ivec2 windowUnits{1, 1};
    glm::ivec2 reported{0, 0};
    PressLedger presses;

    void refreshSize() {
        int w = 0, h = 0, ww = 0, wh = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        SDL_GetWindowSize(window, &ww, &wh);
        const glm::ivec2 d(std::max(1, w), std::max(1, h));
        windowUnits = glm::ivec2(std::max(1, ww), std::max(1, wh));
        drawable = d;
        Screen::setSize(d.x, d.y);
        Screen::setDpiScale(static_cast<float>(d.x) / static_cast<float>(windowUnits.x));
    }

    glm::vec2 toPixels(float x, float y) const {
        return SdlWindow::toDrawablePixels({x, y}, windowUnits, drawable);
    }
};

namespace {

int mapButton(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return static_cast<int>(sdlButton) - 1;
    }
}

// Ends, through the sink, the presses the devices no longer hold although no release came.
void endLostPresses(PressLedger& presses, InputSink& sink) {
    // The global state also sees a button let go outside the window.
    const Uint32 sdlHeld = SDL_GetGlobalMouseState(nullptr, nullptr);
    uint32_t held = 0;
    for (uint8_t b = 1; b <= 5; ++b) {
        if (sdlHeld & SDL_BUTTON(b)) held |= 1u << mapButton(b);
    }
    std::vector<int64_t> fingers;
    for (int t = 0; t < SDL_GetNumTouchDevices(); ++t) {
        const SDL_TouchID device = SDL_GetTouchDevice(t);
        for (int f = 0; f < SDL_GetNumTouchFingers(device); ++f) {
            if (const SDL_Finger* finger = SDL_GetTouchFinger(device, f)) {
                fingers.push_back(static_cast<int64_t>(finger->id));
            }
        }
    }
    for (const PressLedger::Ended& e : presses.settle(held, fingers)) {
        if (e.isMouse) {
            sink.mouseButton(e.button, false, e.position);
        } else {
            sink.touch(e.fingerId, InputSink::TouchPhase::Canceled, e.position);
        }
    }
}

std::string keyName(SDL_Keycode key) {
    std::string name = SDL_GetKeyName(key);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void reportNoDisplay(const std::string& why) {
    Log::error("No display for the game window (" + why +
               "); run it in a desktop session, or under xvfb-run for tests; --headless runs "
               "without a window");
}

// SDL wants the top row first; ImageData keeps the bottom row first.
void setIcon(SDL_Window* window, const ImageData& icon) {
    if (icon.empty()) return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, icon.width, icon.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    const size_t row = static_cast<size_t>(icon.width) * ImageData::kChannels;
    SDL_LockSurface(surface);
    for (int y = 0; y < icon.height; ++y) {
        std::memcpy(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
            icon.pixel(0, icon.height - 1 - y), row);
    }
    SDL_UnlockSurface(surface);
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("SDL_VIDEODRIVER")};
}

std::string SdlWindow::displayProblem(const DisplayEnvironment& env,
                                      const std::string& chosenDriver) {
    // A driver the player named is theirs to judge (a console driver needs no display).
    if (!env.requestedDriver.empty()) return {};
    if (env.display.empty() && env.waylandDisplay.empty()) {
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    }
    // SDL falls back on these when the display cannot be reached; nothing would be shown.
    if (chosenDriver == "offscreen" || chosenDriver == "dummy") {
        return "the display cannot be reached; SDL chose its " + chosenDriver + " video driver";
    }
    return {};
}

SdlWindow::SdlWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlWindow::~SdlWindow() {
    if (impl_->context) SDL_GL_DeleteContext(impl_->context);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::videoAvailable() {
    const DisplayEnvironment env = DisplayEnvironment::current();
    if (!displayProblem(env, {}).empty()) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool usable = displayProblem(env, driver ? driver : "").empty();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return usable;
}

namespace {

// A software rasterizer (Mesa's llvmpipe) shades each frame in tiles on one thread a processor;
// with the main thread working beside them and the last tiles of a frame finishing unevenly,
// processors sit idle a fifth of the time. Four threads a processor fill them: measured 15 %
// more frames a second at 1280x720 on two processors, 10 % at 1920x1080 on four. Other drivers
// ignore the variable, and a player's own setting wins.
void shareSoftwareRasterizing() {
    unsigned processors = std::max(1u, std::thread::hardware_concurrency());
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) processors = std::max(1, CPU_COUNT(&set));
#endif
    setenv("LP_NUM_THREADS", std::to_string(std::min(4u * processors, 32u)).c_str(), 0);
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowDef& def) {
    // One finger is one pointer: the mouse events SDL would make up from touches are dropped
    // below as well, for drivers that ignore the hint.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    const DisplayEnvironment env = DisplayEnvironment::current();
    if (std::string problem = displayProblem(env, {}); !problem.empty()) {
        reportNoDisplay(problem);
        return nullptr;
    }
    if (!def.appId.empty()) {
        // SDL reads the window class from the environment; a player's own setting wins.
        setenv("SDL_VIDEO_X11_WMCLASS", def.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", def.appId.c_str(), 0);
        SDL_SetHint(SDL_HINT_APP_NAME, def.title.c_str());
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        reportNoDisplay(SDL_GetError());
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (std::string unusable = displayProblem(env, driver ? driver : ""); !unusable.empty()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        reportNoDisplay(unusable);
        return nullptr;
    }
    shareSoftwareRasterizing();  // before the driver loads with the window
    auto impl = std::make_unique<Impl>();
    std::unique_ptr<SdlWindow> self(new SdlWindow(std::move(impl)));
    Impl& d = *self->impl_;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    d.window = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(1, def.width), std::max(1, def.height), flags);
    if (!d.window) {
        Log::error(std::string("Could not open the game window: ") + SDL_GetError());
        return nullptr;
    }
    setIcon(d.window, def.icon);
    d.context = SDL_GL_CreateContext(d.window);
    if (!d.context) {
        Log::error(std::string("OpenGL 3.3 core is not available (") + SDL_GetError() +
                   "); update the graphics driver or install libgl1-mesa-dri");
        return nullptr;
    }
    SDL_GL_MakeCurrent(d.window, d.context);
    d.interval = 0;
    if (def.vsync) {
        if (SDL_GL_SetSwapInterval(-1) == 0) {
            d.interval = -1;
        } else if (SDL_GL_SetSwapInterval(1) == 0) {
            d.interval = 1;
        }
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    d.refreshSize();
    return self;
}

void SdlWindow::pollEvents(InputSink* sink) {
    Impl& d = *impl_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                d.quit = true;
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        d.refreshSize();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        d.quit = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        d.presses.clear();
                        if (sink) sink->focusLost();
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || !sink) break;
                {
                    const glm::vec2 p =
                        d.toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    d.presses.mouseButton(mapButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN,
                                          p);
                    sink->mouseButton(mapButton(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, p);
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !sink) break;
                d.presses.mouseMove(
                    d.toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                sink->mouseMove(
                    d.toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID || !sink) break;
                float dy = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
                sink->wheel(dy);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                const bool down = e.type == SDL_KEYDOWN;
                if (down && e.key.keysym.sym == SDLK_F11) setFullscreen(!fullscreen());
                if (sink) sink->key(keyName(e.key.keysym.sym), down);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (!sink) break;
                const glm::vec2 p = touchToDrawablePixels({e.tfinger.x, e.tfinger.y}, d.drawable);
                const auto phase = e.type == SDL_FINGERDOWN ? InputSink::TouchPhase::Began
                                   : e.type == SDL_FINGERUP ? InputSink::TouchPhase::Ended
                                                            : InputSink::TouchPhase::Moved;
                d.presses.touch(static_cast<int64_t>(e.tfinger.fingerId),
                                phase != InputSink::TouchPhase::Ended, p);
                sink->touch(static_cast<int64_t>(e.tfinger.fingerId), phase, p);
                break;
            }
            default:
                break;
        }
    }
    if (sink && !d.presses.empty()) endLostPresses(d.presses, *sink);
    if (sink && d.drawable != d.reported) {
        d.reported = d.drawable;
        sink->screenSize(d.drawable.x, d.drawable.y);
    }
}

glm::vec2 SdlWindow::toDrawablePixels(const glm::vec2& windowPoint, const glm::ivec2& windowSize,
                                      const glm::ivec2& drawableSize) {
    const float sx =
        static_cast<float>(drawableSize.x) / static_cast<float>(std::max(1, windowSize.x));
    const float sy =
        static_cast<float>(drawableSize.y) / static_cast<float>(std::max(1, windowSize.y));
    // Pixel rows count from the bottom: the top row of the window is row height - 1.
    return {windowPoint.x * sx, static_cast<float>(drawableSize.y) - 1.0f - windowPoint.y * sy};
}

glm::vec2 SdlWindow::touchToDrawablePixels(const glm::vec2& normalized,
                                           const glm::ivec2& drawableSize) {
    return {normalized.x * static_cast<float>(drawableSize.x),
            (1.0f - normalized.y) * static_cast<float>(drawableSize.y)};
}

bool SdlWindow::quitRequested() const {
    return impl_->quit;
}
void SdlWindow::requestQuit() {
    impl_->quit = true;
}
void SdlWindow::swapBuffers() {
    SDL_GL_SwapWindow(impl_->window);
}
glm::ivec2 SdlWindow::drawableSize() const {
    return impl_->drawable;
}
glm::ivec2 SdlWindow::windowSize() const {
    return impl_->windowUnits;
}
int SdlWindow::swapInterval() const {
    return impl_->interval;
}
int SdlWindow::refreshRate() const {
    const int display = SDL_GetWindowDisplayIndex(impl_->window);
    SDL_DisplayMode mode{};
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return mode.refresh_rate;
    }
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0) {
        return std::max(0, mode.refresh_rate);
    }
    return 0;
}

bool SdlWindow::fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlWindow::setFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::warning(std::string("Fullscreen could not be changed: ") + SDL_GetError());
    }
    impl_->refreshSize();
}

void SdlWindow::setTitle(const std::string& title) {
    SDL_SetWindowTitle(impl_->window, title.c_str());
}

}  // namespace orbiclast
