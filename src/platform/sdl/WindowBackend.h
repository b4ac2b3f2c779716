#pragma once

#include <memory>
#include <string>

#include "platform/sdl/SdlWindow.h"

namespace orbiclast {

class Engine;
class GlRenderer;

// The desktop backend: the SDL window, the GL renderer, and the engine hooks that drive them.
// Frame order with it installed: input hook (window events into the sink; a closed window
// requests the engine's quit) -> ... -> render hook (draw the scene) -> end-of-frame routines
// -> present hook (a requested capture is written, then the frame is shown).
class WindowBackend {
public:
    // What stopped `open`; each is logged with its cause where it happens.
    enum class Failure { None, Window, Renderer };
    // Null (logged) when no window or no usable GL context can be had (Failure::Window), or
    // when the renderer cannot start on it, as with missing or broken shaders
    // (Failure::Renderer).
    static std::unique_ptr<WindowBackend> open(const WindowDef& def, Failure* failure = nullptr);
    ~WindowBackend();

    // `sink` may be null (input dropped) and must outlive the engine's frames.
    void install(Engine& engine, InputSink* sink);

    // Frames go to the clip recorder from this much real time on. The first scaled read
    // builds its blit on the GPU, tens of milliseconds under a software driver: not in the
    // frames that bring the game up.
    static constexpr double kClipStartSeconds = 1.0;

    struct RunOptions {
        int frames = -1;              // stop after this many frames; -1 runs until quit
        float fixedFrameTime = 0.0f;  // > 0: every frame advances by this, whatever the clock says
        std::string screenshot;       // written from the last frame when `frames` > 0
        // Pace frames at the display's refresh rate when the swap does not (see
        // FrameLimiter); never with a fixed frame time, whose runs go as fast as they can.
        bool frameLimit = true;
    };
    // Runs frames until quit (or the frame count); returns false when a requested screenshot
    // could not be written, or at once after a frame that needed a shader program the renderer
    // could not build (GlRenderer::programFailure, logged). Publishes the frame limiter's state
    // (FrameLimiter::status).
    bool run(Engine& engine, const RunOptions& options);

    // Writes the frame being drawn now (or the next one) as PNG just before it is shown.
    void captureThisFrame(std::string path);
    bool lastCaptureSucceeded() const;

    SdlWindow& window();
    GlRenderer& renderer();

private:
    struct Impl;
    explicit WindowBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace orbiclast
