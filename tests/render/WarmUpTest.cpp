// The first frames' draws, kept for the next start and drawn ahead of it on a thread.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/gl/GlWarmUp.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

class WarmUp : public test::RenderFixture {
protected:
    void TearDown() override {
        fs::remove_all(dir);
        RenderFixture::TearDown();
    }
    // A renderer as the window backend makes it, keeping its lists in `dir`.
    void startRenderer() {
        renderer.reset();
        GlRenderer::Settings settings;
        settings.programCacheDir = dir;
        settings.makeCurrent = [this](bool current) { return window->makeCurrent(current); };
        renderer = std::make_unique<GlRenderer>(std::move(settings));
        ASSERT_TRUE(renderer->init());
    }
    std::vector<std::string> keptLines() const {
        std::vector<std::string> lines;
        if (!fs::exists(dir)) return lines;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().filename().string().rfind("first-draws-", 0) != 0) continue;
            std::string text = Files::read(e.path().string()).content;
            for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos;
                 at = end + 1) {
                lines.push_back(text.substr(at, end - at));
            }
        }
        return lines;
    }
    const std::string dir =
        (fs::temp_directory_path() / ("orbiclast-warm-" + std::to_string(::getpid()))).string();
};

// A start notes its first two frames' draws, each kind once; the next start draws them ahead
// while its caller goes on, and its frames look exactly as without that.
TEST_F(WarmUp, TheNextStartDrawsTheFirstFramesAheadAndPicturesStayTheSame) {
    cameraAndQuad(ts.scene());
    auto lit = std::make_shared<Material>("Standard");
    lit->setColor({0.2f, 0.6f, 1.0f, 1.0f});
    GameObject* ball = meshObject("Ball", uvSphere(0.5f), lit);
    ball->transform().setPosition({0.0f, 0.0f, -1.0f});

    startRenderer();
    const auto cold = frames(3);
    const std::vector<std::string> kept = keptLines();
    // The quad (unlit) and the ball (standard), each drawn once a frame.
    ASSERT_EQ(kept.size(), 2u);
    for (const std::string& line : kept) {
        SCOPED_TRACE(line);
        const auto draw = gl::WarmDraw::parse(line);
        ASSERT_TRUE(draw);
        EXPECT_EQ(draw->line(), line);
        EXPECT_TRUE(draw->toScreen);
    }
    EXPECT_NE(kept[0].find("unlit"), std::string::npos);
    EXPECT_NE(kept[1].find("standard"), std::string::npos);

    startRenderer();
    renderer->warmUp();
    // Time for the list to be drawn (a frame that stops it earlier is as right), so that what
    // the stand-ins leave behind would show.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto warm = frames(3);
    EXPECT_EQ(warm->rawData(), cold->rawData());
    EXPECT_EQ(keptLines(), kept) << "the same draws: the list stays";
}

// A list left by another installation may name programs this one has not, or be damaged:
// those lines are passed over, and nothing counts as a program that failed.
TEST_F(WarmUp, AListNamingProgramsThatAreGoneIsPassedOver) {
    cameraAndQuad(ts.scene());
    startRenderer();
    frames(2);
    std::vector<std::string> kept = keptLines();
    ASSERT_EQ(kept.size(), 1u);
    // Not instanced: a missing program of its own is a failure for the cache.
    std::string gone = kept[0];
    gone.replace(0, gone.find(' ', gone.find(' ') + 1), "retired 0");
    std::string text = gone + "\nnot a draw\n" + kept[0] + "\n";
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("first-draws-", 0) == 0) {
            ASSERT_TRUE(Files::writeAtomically(e.path().string(), text));
        }
    }
    startRenderer();
    renderer->warmUp();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    frames(2);
    EXPECT_EQ(renderer->programFailure(), "");
    EXPECT_EQ(keptLines(), kept) << "the list of this run replaces it";
}

TEST(WarmDraws, ALineThisBuildCannotReadIsRefused) {
    gl::WarmDraw draw;
    draw.program = "ui";
    draw.keywords = {"SPRITES"};
    draw.samplers.push_back({});
    draw.attributes.push_back({});
    const std::string line = draw.line();
    ASSERT_TRUE(gl::WarmDraw::parse(line));
    EXPECT_EQ(gl::WarmDraw::parse(line)->line(), line);
    for (const std::string& bad :
         {std::string(), line + " 7", line.substr(0, line.size() - 2), std::string("ui 0 99 A")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(gl::WarmDraw::parse(bad));
    }
}

}  // namespace
}  // namespace orbiclast
