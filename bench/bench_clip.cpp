// The clip recorder's cost per frame on a real 1280 x 720 window: a sliding quad drawn,
// then the recorder's grab (GPU blit to 480 x 270, read back through pixel buffers) timed on
// the wall clock, a grab every frame (four times the recorder's real pace). Ends with
//   clip grab: median X us, p99 Y us (N frames)
//   clip at 15 fps of 60 Hz: mean M us per frame
//   clip encode: E ms for F frames
//   plain read: median X us, p99 Y us; median ratio Q
// where "plain read" is the full-size glReadPixels of the screen capture at every frame, the
// plain design of recording. Needs a display (run under Xvfb without one).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/ClipRecorder.h"
#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/WindowBackend.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

constexpr int kFrames = 400;

// Slides the quad, so recorded frames differ as they do in play and the encode does real work.
class Slide : public Component {
public:
    void update() override {
        transform().setPosition(transform().position() + glm::vec3(0.003f, 0.0f, 0.0f));
    }
};

struct Figures {
    double median, p99, mean;
};

Figures figures(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    double sum = 0.0;
    for (double u : us) sum += u;
    return {us[us.size() / 2], us[us.size() * 99 / 100], sum / static_cast<double>(us.size())};
}

template <typename Work>
Figures timeFrames(WindowBackend& backend, Engine& engine, Work work) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> us;
    for (int i = 0; i < kFrames; ++i) {
        engine.frame(1.0f / 60.0f);  // no hooks installed: update only
        backend.renderer().render(engine.scene());
        const auto start = Clock::now();
        work(i);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        backend.window().swapBuffers();
    }
    us.erase(us.begin(), us.begin() + 10);  // warm-up
    return figures(us);
}

int run() {
    if (!SdlWindow::videoAvailable()) {
        std::printf("no display: the clip bench needs one\n");
        return 1;
    }
    WindowDef def;
    def.width = 1280;
    def.height = 720;
    def.vsync = false;
    std::unique_ptr<WindowBackend> backend = WindowBackend::open(def);
    if (!backend) return 1;
    Engine engine;
    test::RenderFixture::cameraAndQuad(engine.scene())->addComponent<Slide>();
    engine.frame(1.0f / 60.0f);

    const int w = Screen::width(), h = Screen::height();
    const Figures ours =
        timeFrames(*backend, engine, [w, h](int i) { ClipRecorder::frameDrawn(i / 15.0, w, h); });
    const int kept = ClipRecorder::ring().size();
    // The real pace: 60 Hz drawing, a grab on every fourth frame.
    const Figures paced = timeFrames(
        *backend, engine, [w, h](int i) { ClipRecorder::frameDrawn(1000.0 + i / 60.0, w, h); });
    const Figures plain = timeFrames(*backend, engine, [](int) {
        const auto shot = ScreenCapture::captureScreenshotAsTexture();
        (void)shot;
    });
    std::printf("clip grab: median %.0f us, p99 %.0f us (%d frames, %d kept, %dx%d from %dx%d)\n",
                ours.median, ours.p99, kFrames, kept, ClipRecorder::ring().width(),
                ClipRecorder::ring().height(), w, h);
    std::printf("clip at 15 fps of 60 Hz: mean %.0f us per frame\n", paced.mean);
    const auto encodeStart = std::chrono::steady_clock::now();
    std::string error;
    const bool wrote = writeWebpClip(ClipRecorder::ring(), "/tmp/orbiclast_bench_clip.webp", 70.0f,
                                     nullptr, error);
    const double encodeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - encodeStart)
            .count();
    std::printf("clip encode (off the main thread in play): %.0f ms for %d frames%s\n", encodeMs,
                ClipRecorder::ring().size(), wrote ? "" : " (failed)");
    std::printf("plain read: median %.0f us, p99 %.0f us; median ratio %.2f\n", plain.median,
                plain.p99, plain.median / std::max(ours.median, 1.0));
    return 0;
}

}  // namespace
}  // namespace orbiclast

int main() {
    return orbiclast::run();
}
