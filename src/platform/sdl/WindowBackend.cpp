#include "platform/sdl/WindowBackend.h"

#include <algorithm>
#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/ClipRecorder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/gl/GlClipGrabber.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/FrameLimiter.h"

namespace orbiclast {

struct WindowBackend::Impl {
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GlClipGrabber> clip;  // records the last seconds of play
    std::string capturePath;
    bool captureOk = true;
};

WindowBackend::WindowBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WindowBackend::~WindowBackend() {
    ClipRecorder::setGrabber(nullptr);
    impl_->clip.reset();
    impl_->renderer.reset();  // GL objects go while the context is still there
    impl_->window.reset();
}

std::unique_ptr<WindowBackend> WindowBackend::open(const WindowDef& def, Failure* failure) {
    Failure ignored = Failure::None;
    Failure& why = failure ? *failure : ignored;
    why = Failure::None;
    auto impl = std::make_unique<Impl>();
    impl->window = SdlWindow::open(def);
    if (!impl->window) {
        why = Failure::Window;
        return nullptr;
    }
#if defined(__GLIBC__)
    // A software GL driver frees its binning memory after every frame and allocates it again
    // for the next; returned to the system at once, every frame refaults those pages (a third
    // of the drawing thread's time in measurements). Freed memory is kept up to this much.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    GlRenderer::Settings settings;
    settings.programCacheDir = def.programCacheDir;
    impl->renderer = std::make_unique<GlRenderer>(std::move(settings));
    if (!impl->renderer->init()) {
        why = Failure::Renderer;
        impl->renderer.reset();  // its GL objects go while the context is still there
        return nullptr;
    }
    impl->clip = std::make_unique<GlClipGrabber>();
    ClipRecorder::setGrabber([clip = impl->clip.get()](uint8_t* rgba, int w, int h) {
        return clip->grab(rgba, w, h, Screen::width(), Screen::height());
    });
    return std::unique_ptr<WindowBackend>(new WindowBackend(std::move(impl)));
}

SdlWindow& WindowBackend::window() {
    return *impl_->window;
}
GlRenderer& WindowBackend::renderer() {
    return *impl_->renderer;
}

void WindowBackend::install(Engine& engine, InputSink* sink) {
    Impl* d = impl_.get();
    engine.setInputHook([d, &engine, sink] {
        d->window->pollEvents(sink);
        if (d->window->quitRequested()) engine.requestQuit();
    });
    engine.setRenderHook([d, &engine] { d->renderer->render(engine.scene()); });
    engine.setPresentHook([d] {
        if (!d->capturePath.empty()) {
            d->captureOk = d->renderer->captureToPng(d->capturePath);
            d->capturePath.clear();
        }
        if (const double now = Time::realtimeSinceStartup(); now >= kClipStartSeconds) {
            ClipRecorder::frameDrawn(now, Screen::width(), Screen::height());
        }
        d->window->swapBuffers();
    });
}

void WindowBackend::captureThisFrame(std::string path) {
    impl_->capturePath = std::move(path);
}
bool WindowBackend::lastCaptureSucceeded() const {
    return impl_->captureOk;
}

bool WindowBackend::run(Engine& engine, const RunOptions& options) {
    using Clock = std::chrono::steady_clock;
    const int rate = impl_->window->refreshRate();
    FrameLimiter limiter(rate);
    VsyncWatch vsync(rate);
    FrameLimiter::Status status;
    status.rateHz = limiter.rate();
    bool watching = false;
    if (!options.frameLimit) {
        status.reason = "turned off";
    } else if (options.fixedFrameTime > 0.0f) {
        status.reason = "fixed frame time";
    } else if (impl_->window->swapInterval() == 0) {
        status.active = true;
        status.reason = "no vsync";
    } else {
        status.reason = "vsync";
        watching = true;
    }
    FrameLimiter::setStatus(status);
    if (status.active) {
        Log::info("frame limiter at " + std::to_string(status.rateHz) + " Hz (no vsync)");
    }

    auto last = Clock::now();
    bool ok = true;
    for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        if (engine.quitRequested()) break;
        if (status.active) limiter.wait();
        const auto now = Clock::now();
        if (watching && vsync.observe(now - last)) {
            if (vsync.kept()) {
                // Frames slowed by their own work say nothing about the swap: a lighter scene
                // may outrun it later, so the watch goes on.
                vsync = VsyncWatch(rate);
            } else {
                watching = false;
                status.active = true;
                status.reason = "vsync not kept";
                FrameLimiter::setStatus(status);
                Log::info("frame limiter at " + std::to_string(status.rateHz) +
                          " Hz (the driver's vsync does not hold frames back)");
            }
        }
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (options.fixedFrameTime > 0.0f) dt = options.fixedFrameTime;
        const bool lastFrame = options.frames > 0 && frame == options.frames - 1;
        if (lastFrame && !options.screenshot.empty()) captureThisFrame(options.screenshot);
        engine.frame(std::max(dt, 0.0f));
        if (lastFrame && !options.screenshot.empty()) ok = lastCaptureSucceeded();
        if (const std::string broken = impl_->renderer->programFailure(); !broken.empty()) {
            Log::error("the game stops: its shader program '" + broken +
                       "' could not be built (cause above); reinstall the game's assets or give "
                       "--assets-dir a complete folder");
            return false;
        }
    }
    return ok;
}

}  // namespace orbiclast
