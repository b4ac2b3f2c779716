#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/sdl/WindowBackend.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class WindowBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        ORBICLAST_REQUIRE_VIDEO();
        WindowDef def;
        def.width = 320;
        def.height = 200;
        def.vsync = false;
        backend = WindowBackend::open(def);
        ASSERT_NE(backend, nullptr);
        backend->install(engine, nullptr);
        test::RenderFixture::cameraAndQuad(engine.scene());
    }
    void TearDown() override {
        backend.reset();
        Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    Engine engine;
    std::unique_ptr<WindowBackend> backend;
};

TEST_F(WindowBackendTest, RunsFramesAndWritesTheScreenshotOfTheLastOne) {
    const auto dir = std::filesystem::temp_directory_path() / "orbiclast_backend_test";
    WindowBackend::RunOptions options;
    options.frames = 3;
    options.fixedFrameTime = 1.0f / 60.0f;
    options.screenshot = (dir / "shot.png").string();
    ASSERT_TRUE(backend->run(engine, options));
    std::ifstream in(options.screenshot, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    const auto shot = Texture2D::decodeImage(bytes);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->width(), Screen::width());
    const glm::vec4 centre = shot->getPixel(shot->width() / 2, shot->height() / 2);
    EXPECT_NEAR(centre.x, 1.0f, 0.02f);
    EXPECT_NEAR(centre.y, 0.5f, 0.02f);
    EXPECT_NEAR(shot->getPixel(2, 2).x, 0.0f, 0.02f);
    std::filesystem::remove_all(dir);

    options.screenshot = "/proc/orbiclast/not-here.png";
    options.frames = 1;
    EXPECT_FALSE(backend->run(engine, options));
}

TEST_F(WindowBackendTest, AClosedWindowEndsTheRun) {
    backend->window().requestQuit();
    WindowBackend::RunOptions options;
    options.frames = 1000;
    options.fixedFrameTime = 0.01f;
    backend->run(engine, options);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_LE(Time::frameCount(), 2);
}

}  // namespace
}  // namespace orbiclast
