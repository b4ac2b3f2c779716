// The clip recorder on a real window: frames scaled and read back on the GPU, written as a
// WebP that decodes to what was drawn.

#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/ClipRecorder.h"
#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/sdl/WindowBackend.h"
#include "render/RenderFixture.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

// Slides its object sideways, so that no two recorded frames are alike.
class Slide : public Component {
public:
    void update() override {
        transform().setPosition(transform().position() + glm::vec3(0.005f, 0.0f, 0.0f));
    }
};

TEST(ClipWindow, RecordsDrawnFramesAndSavesAClipThatPlays) {
    ORBICLAST_REQUIRE_VIDEO();
    ClipRecorder::reset();
    Time::reset();
    Engine engine;
    WindowDef def;
    def.width = 320;
    def.height = 180;
    def.vsync = false;
    std::unique_ptr<WindowBackend> backend = WindowBackend::open(def);
    ASSERT_NE(backend, nullptr);
    backend->install(engine, nullptr);
    EXPECT_TRUE(ClipRecorder::hasGrabber());
    test::RenderFixture::cameraAndQuad(engine.scene())->addComponent<Slide>();

    // Nothing in the frames that start the game; then about 10 in two thirds of a second.
    WindowBackend::RunOptions options;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.frames = static_cast<int>(WindowBackend::kClipStartSeconds * 60.0) - 1;
    ASSERT_TRUE(backend->run(engine, options));
    EXPECT_EQ(ClipRecorder::ring().size(), 0);
    options.frames = 41;
    ASSERT_TRUE(backend->run(engine, options));
    const ClipRing& ring = ClipRecorder::ring();
    EXPECT_GE(ring.size(), 8);
    EXPECT_LE(ring.size(), 11);
    const ClipRecorder::Size size = ClipRecorder::sizeFor(Screen::width(), Screen::height());
    EXPECT_EQ(ring.width(), size.width);
    EXPECT_EQ(ring.height(), size.height);
    // The quad's orange in the middle, the black clear colour in a corner.
    const uint8_t* last = ring.frame(ring.size() - 1);
    const uint8_t* centre =
        last + (static_cast<size_t>(ring.height() / 2) * ring.width() + ring.width() / 2) * 4;
    EXPECT_NEAR(centre[0], 255, 6);
    EXPECT_NEAR(centre[1], 128, 6);
    EXPECT_NEAR(last[0], 0, 6);

    test::TempDir dir;
    std::string error;
    ASSERT_TRUE(writeWebpClip(ring, dir.file("clip.webp"), 70.0f, nullptr, error)) << error;
    const WebpClipInfo info = readWebpClip(dir.file("clip.webp"));
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.frames, ring.size());
    EXPECT_EQ(info.durationMs, ring.size() * (1000 / ClipRecorder::kFramesPerSecond));
    EXPECT_EQ(info.width, ring.width());
    EXPECT_EQ(info.height, ring.height());

    backend.reset();
    EXPECT_FALSE(ClipRecorder::hasGrabber());
    ClipRecorder::reset();
    Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
}

}  // namespace
}  // namespace orbiclast
