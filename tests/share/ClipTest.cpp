// The clip of the last seconds of play: the ring that holds it, the recorder's pace, the
// WebP it is written as, and the dialog's "Save clip" through a scripted share sheet.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "platform/ClipRecorder.h"
#include "platform/ShareSheet.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "share/ShareUi.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// Every pixel of frame `n` carries n in its red channel; neighbours differ widely in green, so
// the encoder cannot fold one into the next.
void fillFrame(uint8_t* rgba, int w, int h, int n) {
    for (int i = 0; i < w * h; ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(n);
        rgba[i * 4 + 1] = static_cast<uint8_t>(n * 97);
        rgba[i * 4 + 2] = static_cast<uint8_t>(i % w * 255 / w);
        rgba[i * 4 + 3] = 255;
    }
}

TEST(ClipRing, KeepsOnlyTheLastFramesInFixedMemory) {
    constexpr int kCap = 5, kW = 4, kH = 3;
    for (int pushed : {0, 1, 4, 5, 6, 13}) {
        SCOPED_TRACE(pushed);
        ClipRing ring(kCap, kW, kH);
        const size_t bytes = ring.bytes();
        EXPECT_EQ(bytes, size_t{kCap} * kW * kH * 4);
        std::vector<uint8_t> frame(kW * kH * 4);
        for (int n = 0; n < pushed; ++n) {
            fillFrame(frame.data(), kW, kH, n);
            ring.push(frame.data());
            EXPECT_EQ(ring.bytes(), bytes);
        }
        const int kept = std::min(pushed, kCap);
        ASSERT_EQ(ring.size(), kept);
        for (int i = 0; i < kept; ++i) {
            EXPECT_EQ(ring.frame(i)[0], pushed - kept + i) << "oldest first";
            EXPECT_EQ(ring.frame(i)[kW * kH * 4 - 4], pushed - kept + i) << "whole frame";
        }
    }
}

TEST(ClipRecorder, SizesFramesByTheScreenShape) {
    struct Case {
        int sw, sh, w, h;
    };
    const Case cases[] = {{1280, 720, 480, 270},  {360, 640, 270, 480}, {3840, 2160, 480, 270},
                          {1000, 1000, 480, 480}, {2000, 3, 480, 2},    {0, 0, 2, 2}};
    for (const Case& c : cases) {
        const ClipRecorder::Size s = ClipRecorder::sizeFor(c.sw, c.sh);
        EXPECT_EQ(s.width, c.w) << c.sw << "x" << c.sh;
        EXPECT_EQ(s.height, c.h) << c.sw << "x" << c.sh;
    }
}

class ClipRecorderTest : public ::testing::Test {
protected:
    ClipRecorderTest() {
        ClipRecorder::reset();
        ClipRecorder::setGrabber([this](uint8_t* rgba, int w, int h) {
            fillFrame(rgba, w, h, ++grabs);
            return true;
        });
    }
    ~ClipRecorderTest() override { ClipRecorder::reset(); }
    // Draws `frames` frames at 60 per second from `start`.
    void play(int frames, double start = 0.0) {
        for (int i = 0; i < frames; ++i) ClipRecorder::frameDrawn(start + i / 60.0, 320, 180);
    }
    int grabs = 0;
};

TEST_F(ClipRecorderTest, RecordsFifteenFramesASecondAndKeepsSixSeconds) {
    play(60);
    EXPECT_NEAR(ClipRecorder::ring().size(), 15, 1);
    play(60 * 20, 1.0);
    EXPECT_EQ(ClipRecorder::ring().size(), ClipRecorder::kCapacity);
    EXPECT_EQ(ClipRecorder::ring().frame(ClipRecorder::kCapacity - 1)[0], grabs % 256);
    EXPECT_LE(grabs, 21 * 15 + 2) << "frames between the recorded ones are not read";

    // A game clock that starts again keeps the pace instead of recording every frame.
    int from = grabs;
    play(60, 0.0);
    EXPECT_NEAR(grabs - from, 15, 1);
    from = grabs;
    play(60, 1.0);
    EXPECT_NEAR(grabs - from, 15, 1);

    const int before = grabs;
    ClipRecorder::setPaused(true);
    play(120, 30.0);
    EXPECT_EQ(grabs, before);
    ClipRecorder::setPaused(false);
    ClipRecorder::setGrabber(nullptr);
    play(120, 40.0);
    EXPECT_EQ(grabs, before);
}

TEST(WebpClip, AWrittenRingDecodesWithItsFramesAndSize) {
    test::TempDir dir;
    ClipRing ring(8, 48, 32);
    std::vector<uint8_t> frame(48 * 32 * 4);
    for (int n = 0; n < 11; ++n) {  // wraps: the clip holds the last 8
        fillFrame(frame.data(), 48, 32, n * 20);
        ring.push(frame.data());
    }
    ClipProgress progress;
    std::string error;
    const std::string path = dir.file("clips/a.webp");
    ASSERT_TRUE(writeWebpClip(ring, path, 70.0f, &progress, error)) << error;
    EXPECT_EQ(progress.framesDone, 8);
    EXPECT_EQ(progress.framesTotal, 8);
    const WebpClipInfo info = readWebpClip(path);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.frames, 8);
    EXPECT_EQ(info.width, 48);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.durationMs, 8 * (1000 / ClipRecorder::kFramesPerSecond));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("clips")), {}), 1) << "nothing beside";
}

TEST(WebpClip, NothingRecordedOrAFolderThatCannotBeWrittenFails) {
    test::TempDir dir;
    test::writeBytes(dir.file("file"), "x");
    ClipRing empty(4, 8, 8);
    ClipRing one(4, 8, 8);
    std::vector<uint8_t> frame(8 * 8 * 4, 128);
    one.push(frame.data());
    struct Case {
        const ClipRing* ring;
        std::string path;
    };
    const Case cases[] = {{&empty, dir.file("a.webp")},
                          {&one, dir.file("file/under-a-file.webp")},
                          {&one, "/proc/orbiclast/no.webp"}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(writeWebpClip(*c.ring, c.path, 70.0f, nullptr, error)) << c.path;
        EXPECT_FALSE(error.empty()) << c.path;
        EXPECT_FALSE(fs::exists(c.path));
    }
    EXPECT_FALSE(readWebpClip(dir.file("file")).ok);
}

class SaveClipTest : public ClipRecorderTest {
protected:
    SaveClipTest() {
        ShareSheet::set(nullptr);
        buildShareUi(ts.scene());
        ts.step();
        dialog = ts.scene().findObjectOfType<ShareDialog>(true);
        test::writeBytes(picture, "png bytes");
    }
    ~SaveClipTest() override { ShareSheet::set(nullptr); }
    void request() {
        answered.reset();
        ShareSheet::current().open({picture, "s", "t", ""},
                                   [this](ShareResult r, const std::string& target) {
                                       answered = std::make_pair(r, target);
                                   });
        ts.step();
    }
    // Steps frames until the dialog answers; the encode runs on its own thread.
    void waitForAnswer() {
        for (int i = 0; i < 3000 && !answered; ++i) {
            ts.step();
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answered);
    }

    test::TempDir dir;
    test::ScopedEnv home{"HOME", dir.file("home")};
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("home/.config")};
    test::TestScene ts{0.02f};
    std::string picture = dir.file("cache/shared img.png");
    ShareDialog* dialog = nullptr;
    std::optional<std::pair<ShareResult, std::string>> answered;
};

TEST_F(SaveClipTest, SaveClipWritesADatedClipThatPlaysAndAnswersClip) {
    test::writeBytes(dir.file("home/.config/user-dirs.dirs"),
                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    play(40);  // 10 recorded frames
    const int recorded = ClipRecorder::ring().size();
    request();
    ASSERT_TRUE(Ui::pressButton(ts.scene(), "Save clip"));
    EXPECT_TRUE(dialog->clipEncoding());
    EXPECT_TRUE(ClipRecorder::paused()) << "the ring stays as it is while it is written";
    ASSERT_TRUE(Ui::pressButton(ts.scene(), "Cancel"));
    EXPECT_FALSE(answered) << "the clip answers, not a press while it is written";
    waitForAnswer();
    EXPECT_EQ(answered->first, ShareResult::Shared);
    EXPECT_EQ(answered->second, "clip");
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_FALSE(dialog->clipEncoding());
    EXPECT_FALSE(ClipRecorder::paused());
    EXPECT_TRUE(dialog->progress->text.empty());
    const fs::path clip = dialog->lastClip();
    EXPECT_EQ(clip.parent_path(), fs::path(dir.file("home/Bilder")));
    EXPECT_TRUE(std::regex_match(clip.filename().string(),
                                 std::regex(R"(Orbiclast \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.webp)")))
        << clip;
    const WebpClipInfo info = readWebpClip(clip.string());
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.frames, recorded);
    EXPECT_EQ(info.width, 480);
    EXPECT_EQ(info.height, 270);
}

TEST_F(SaveClipTest, AClipThatCannotBeWrittenAnswersNotShared) {
    test::writeBytes(dir.file("blocked"), "a file, not a folder");
    test::writeBytes(dir.file("home/.config/user-dirs.dirs"),
                     "XDG_PICTURES_DIR=\"" + dir.file("blocked") + "\"\n");
    struct Case {
        int frames;
        const char* why;
    };
    for (const Case& c : {Case{0, "nothing recorded"}, Case{20, "pictures folder is a file"}}) {
        SCOPED_TRACE(c.why);
        play(c.frames, 100.0);
        request();
        ASSERT_TRUE(Ui::pressButton(ts.scene(), "Save clip"));
        waitForAnswer();
        EXPECT_EQ(answered->first, ShareResult::NotShared);
        EXPECT_EQ(answered->second, "");
        EXPECT_FALSE(dialog->lastClipError().empty());
        EXPECT_TRUE(dialog->lastClip().empty());
        EXPECT_FALSE(dialog->isOpen());
    }
}

}  // namespace
}  // namespace orbiclast
