// Screenshot sharing: the capture, the share sheet's answers and the in-game dialog, in a
// headless scene with a screen reader of the test's making.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/Files.h"
#include "platform/RecordingAnalytics.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"
#include "platform/ShareSheet.h"
#include "platform/Texture.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "share/ShareUi.h"
#include "share/SocialActivities.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

constexpr glm::u8vec4 kNameColour{255, 255, 255, 255};
constexpr glm::u8vec4 kSceneColour{20, 40, 200, 255};

std::shared_ptr<Texture2D> readPng(const std::string& path) {
    const FileRead file = Files::read(path);
    if (!file.ok) return nullptr;
    return Texture2D::decodeImage(std::vector<uint8_t>(file.content.begin(), file.content.end()));
}

class ShareTest : public ::testing::Test {
protected:
    ShareTest() {
        Services::setAnalytics(analytics);
        ShareSheet::set(sheet);
        SocialActivities::resetStatus();
        nameImage = scene().createObject("NameImage");
        nameImage->setActive(false);
        social = scene().createObject("Share")->addComponent<SocialActivities>();
        social->nameImage = nameImage;
        installScreen();
        ts.step();
    }
    ~ShareTest() override {
        ScreenCapture::setReader(nullptr);
        ShareSheet::set(nullptr);
        Services::reset();
        SocialActivities::resetStatus();
    }

    // The "screen": white while the name image shows, blue otherwise, with a red channel in
    // one corner that counts the captures so far.
    void installScreen() {
        ScreenCapture::setReader([this] {
            ++captures;
            auto shot = std::make_shared<Texture2D>(
                8, 6, nameImage->activeSelf() ? kNameColour : kSceneColour);
            shot->setPixel32(0, 0, {static_cast<uint8_t>(captures), 0, 0, 255});
            return shot;
        });
    }
    Scene& scene() { return ts.scene(); }
    std::string capture() const { return (fs::path(cache) / "shared img.png").string(); }
    size_t filesIn(const std::string& folder) const {
        size_t n = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) n += e.is_regular_file();
        return n;
    }

    test::TempDir dir;
    std::string cache = dir.file("cache");
    test::ScopedEnv cacheEnv{"ORBICLAST_CACHE_DIR", cache};
    test::TestScene ts{0.02f};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<ScriptedShareSheet> sheet = std::make_shared<ScriptedShareSheet>();
    GameObject* nameImage = nullptr;
    SocialActivities* social = nullptr;
    int captures = 0;
};

TEST_F(ShareTest, TheCaptureHoldsTheNameImageAndTheNextFrameDoesNot) {
    sheet->result = ShareResult::Shared;
    sheet->target = "save";
    social->shareSocial();
    EXPECT_TRUE(nameImage->activeSelf()) << "shown for the frame being drawn";
    ts.step();
    EXPECT_FALSE(nameImage->activeSelf());
    const auto picture = readPng(capture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 8);
    EXPECT_EQ(picture->height(), 6);
    EXPECT_EQ(picture->getPixel32(4, 3), kNameColour);
    EXPECT_EQ(ScreenCapture::captureScreenshotAsTexture()->getPixel32(4, 3), kSceneColour);

    ASSERT_EQ(sheet->requests().size(), 1u);
    const ShareRequest& r = sheet->requests()[0];
    EXPECT_EQ(r.filePath, capture());
    EXPECT_EQ(r.subject, "Orbiclast 2");
    EXPECT_EQ(r.text, "This is planet I destroyed with Orbiclast 2.");
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(analytics->count("Social Share"), 1u);
    ASSERT_EQ(analytics->count("Share Result_with_params"), 1u);
    const AnalyticsEvent expected{"Share Result_with_params",
                                  {{"result", "Shared"}, {"target", "save"}}};
    EXPECT_NE(std::find(analytics->events().begin(), analytics->events().end(), expected),
              analytics->events().end());
    EXPECT_EQ(SocialActivities::status().lastCapture, capture());
}

TEST_F(ShareTest, SharingTwiceLeavesOneRgbFileWithTheSecondPicture) {
    social->shareSocial();
    ts.step();
    social->shareSocial();
    ts.step();
    EXPECT_EQ(filesIn(cache), 1u) << "no temporary file is left beside it";
    const auto picture = readPng(capture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->getPixel32(0, 0).x, 2) << "the second capture";
    // Colour type 2 in the header: RGB without alpha.
    const FileRead file = Files::read(capture());
    ASSERT_GT(file.content.size(), 26u);
    EXPECT_EQ(static_cast<int>(file.content[25]), 2);
    EXPECT_EQ(analytics->count("Social Share"), 2u);
}

TEST_F(ShareTest, EveryAnswerIsReportedOnceAndLateAnswersStillCount) {
    sheet->holdAnswers = true;
    social->shareSocial();
    ts.step();
    social->shareSocial();
    ts.step();
    EXPECT_EQ(analytics->count("Social Share"), 2u);
    EXPECT_EQ(analytics->count("Share Result_with_params"), 0u);
    scene().destroy(&social->gameObject());
    ts.step();
    EXPECT_TRUE(sheet->answerNow(ShareResult::Shared, "copy"));
    EXPECT_TRUE(sheet->answerNow(ShareResult::NotShared, ""));
    EXPECT_FALSE(sheet->answerNow(ShareResult::Shared, "open"));
    EXPECT_EQ(analytics->count("Share Result_with_params"), 2u);
    EXPECT_EQ(SocialActivities::status().lastResult, "NotShared");
}

TEST_F(ShareTest, ACaptureThatCannotBeTakenOrWrittenIsNeverReportedAsShared) {
    struct Case {
        const char* name;
        bool screen;
        bool blockCache;  // a plain file where the cache folder should be
    };
    const Case cases[] = {{"no screen to read", false, false},
                          {"cache folder unwritable", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SocialActivities::resetStatus();
        if (c.screen) {
            installScreen();
        } else {
            ScreenCapture::setReader(nullptr);
        }
        if (c.blockCache) {
            std::error_code ec;
            fs::remove_all(cache, ec);
            test::writeBytes(cache, "not a folder");
        }
        sheet->result = ShareResult::Shared;  // the sheet would say so: it must not count
        sheet->target = "save";
        const size_t before = sheet->requests().size();
        social->shareSocial();
        ts.step();
        ASSERT_EQ(sheet->requests().size(), before + 1);
        EXPECT_FALSE(sheet->requests().back().error.empty());
        EXPECT_EQ(SocialActivities::status().lastResult, "NotShared");
        EXPECT_EQ(SocialActivities::status().lastTarget, "");
        EXPECT_EQ(SocialActivities::status().lastCapture, "");
        EXPECT_FALSE(SocialActivities::status().lastError.empty());
        EXPECT_FALSE(nameImage->activeSelf());
    }
}

class ShareDialogTest : public ShareTest {
protected:
    ShareDialogTest() {
        buildShareUi(scene());
        ts.step();
        dialog = scene().findObjectOfType<ShareDialog>(true);
        test::writeBytes(picture, "png bytes");
    }
    // Opens the process's sheet (the dialog) and keeps its answer.
    void request(const std::string& error = "") {
        answered.reset();
        ShareSheet::current().open({picture, "s", "t", error},
                                   [this](ShareResult r, const std::string& target) {
                                       answered = std::make_pair(r, target);
                                   });
        ts.step();
    }

    test::ScopedEnv home{"HOME", dir.file("home")};
    test::ScopedEnv config{"XDG_CONFIG_HOME", dir.file("home/.config")};
    std::string picture = dir.file("cache/shared img.png");
    ShareDialog* dialog = nullptr;
    std::optional<std::pair<ShareResult, std::string>> answered;
};

TEST_F(ShareDialogTest, SaveToPicturesCopiesThePictureAndReportsTheTarget) {
    test::writeBytes(dir.file("home/.config/user-dirs.dirs"),
                     "# made by the desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    request();
    ASSERT_TRUE(dialog->isOpen());
    EXPECT_NE(Ui::findButton(scene(), "Save to Pictures"), nullptr);
    ASSERT_TRUE(Ui::pressButton(scene(), "Save to Pictures"));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->first, ShareResult::Shared);
    EXPECT_EQ(answered->second, "save");
    EXPECT_FALSE(dialog->isOpen());
    const fs::path copy = dialog->lastSavedCopy();
    EXPECT_EQ(copy.parent_path(), fs::path(dir.file("home/Bilder")));
    EXPECT_EQ(Files::read(copy.string()).content, "png bytes");
}

TEST_F(ShareDialogTest, CancelAndAFailedCaptureAnswerNotShared) {
    request();
    ASSERT_TRUE(Ui::pressButton(scene(), "Cancel"));
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->first, ShareResult::NotShared);
    EXPECT_EQ(answered->second, "");

    request("the cache folder cannot be written");
    ASSERT_TRUE(dialog->isOpen());
    EXPECT_EQ(Ui::findButton(scene(), "Save to Pictures"), nullptr) << "only Cancel";
    EXPECT_EQ(Ui::findButton(scene(), "Open"), nullptr);
    EXPECT_NE(dialog->message->text.find("cannot be written"), std::string::npos);
    ASSERT_TRUE(Ui::pressButton(scene(), "Cancel"));
    EXPECT_EQ(answered->first, ShareResult::NotShared);

    // A second request while one is open answers the first as not shared.
    std::vector<ShareResult> first;
    dialog->show({picture, "s", "t", ""},
                 [&](ShareResult r, const std::string&) { first.push_back(r); });
    request();
    EXPECT_EQ(first, std::vector<ShareResult>{ShareResult::NotShared});
    EXPECT_FALSE(answered);
    EXPECT_TRUE(dialog->isOpen());
}

TEST(ShareCanvasScale, TheDialogFitsEveryScreenWithTouchSizedButtons) {
    struct Case {
        int width, height;
        float factor;
    };
    const Case cases[] = {{360, 640, 1.0f},  {640, 360, 1.0f},   {1280, 720, 1.125f},
                          {720, 1280, 2.0f}, {3840, 2160, 3.0f}, {2160, 3840, 3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const float f = ShareCanvasScale::factorFor(c.width, c.height);
        EXPECT_FLOAT_EQ(f, c.factor);
        EXPECT_GE(52.0f * f, 48.0f) << "button height";
        EXPECT_GE(14.0f * f, 13.0f) << "smallest label";
        if (c.width >= 360 && c.height >= 640) {
            EXPECT_LE(340.0f * f, static_cast<float>(c.width)) << "dialog width";
            EXPECT_LE(540.0f * f, static_cast<float>(c.height)) << "dialog height";
        }
    }
}

TEST(PicturesFolder, FollowsTheUserDirsFileAndFallsBackToPictures) {
    struct Case {
        const char* text;
        const char* folder;
    };
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/ada/Bilder"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n  XDG_PICTURES_DIR=\"/srv/pics\"\n",
         "/srv/pics"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/ada/Pictures"},  // home itself: none
        {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/ada/Pictures"},
        {"", "/home/ada/Pictures"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Desktop::picturesFolderFrom(c.text, "/home/ada"), c.folder) << c.text;
    }
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 24;
    t.tm_hour = 3;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(ShareDialog::copyName(t), "Orbiclast 2026-12-24 03-05-09.png");
}

}  // namespace
}  // namespace orbiclast
