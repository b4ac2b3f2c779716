// Screenshot sharing: the capture, the share sheet's answers and the in-game dialog, in a
// headless scene with a screen reader of the test's making.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <thread>

#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/RecordingAnalytics.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"
#include "platform/ShareSheet.h"
#include "platform/ShareTargets.h"
#include "platform/Texture.h"
#include "platform/ui/Graphic.h"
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

TEST_F(ShareDialogTest, SavesInOneSecondKeepEveryPictureAndSayWhereTheyWent) {
    for (const char* bytes : {"first", "second", "third"}) {
        test::writeBytes(picture, bytes);
        request();
        ASSERT_TRUE(Ui::pressButton(scene(), "Save to Pictures"));
        ASSERT_EQ(answered->first, ShareResult::Shared);
        EXPECT_EQ(Files::read(dialog->lastSavedCopy()).content, bytes);
    }
    const std::string pictures = dir.file("home/Pictures");
    std::vector<std::string> contents;
    for (const auto& entry : fs::directory_iterator(pictures)) {
        EXPECT_TRUE(std::regex_match(
            entry.path().filename().string(),
            std::regex(R"(Orbiclast \d{4}-\d\d-\d\d \d\d-\d\d-\d\d( \([23]\))?\.png)")))
            << entry.path();
        contents.push_back(Files::read(entry.path().string()).content);
    }
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second", "third"}));

    ShareNotice* notice = dialog->notice.get();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), "Saved in " + pictures);
    EXPECT_TRUE(scene().find("ShareNotice", true)->activeSelf());
    ts.simulate(3.9f);
    EXPECT_EQ(notice->text(), "Saved in " + pictures);
    ts.simulate(0.2f);
    EXPECT_EQ(notice->text(), "");
    EXPECT_FALSE(scene().find("ShareNotice", true)->activeSelf());

    // A notice still shown when Share is pressed again stays out of the picture.
    notice->show("Saved in " + pictures, false);
    ASSERT_TRUE(Ui::pressButton(scene(), "Share"));
    EXPECT_FALSE(scene().find("ShareNotice", true)->activeSelf());
}

// Runs the working folder elsewhere for one test, as a relative --data-dir does.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path previous_;
};

struct ButtonCase {
    const char* label;
    const char* button;
    // Set up before the press: the clipboard, the opener (a script given its exit status),
    // the pictures folder.
    std::function<void(const test::TempDir& dir)> setUp;
    ShareResult result;
    const char* target;
    const char* failure;  // a part of lastFailure, "" when it worked
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << c.label;
}

// An opener that notes its arguments in `opened` and exits with `status` after `seconds`.
void installOpener(const test::TempDir& dir, int status, double seconds = 0.0,
                   double grace = 60.0) {
    const std::string script = dir.file("opener.sh");
    test::writeBytes(script, "printf '%s' \"$*\" > '" + dir.file("opened") + "'\nsleep " +
                                 std::to_string(seconds) + "\nexit " + std::to_string(status) +
                                 "\n");
    Desktop::setOpener({"/bin/sh", script}, grace);
}

std::string clipboard;

class ShareButtons : public ShareDialogTest, public testing::WithParamInterface<ButtonCase> {
protected:
    ~ShareButtons() override {
        Desktop::setOpener({}, 0.0);
        Desktop::setClipboard({});
    }
    // The opener and the clip run on their own; a press may answer frames later.
    void waitForAnswer() {
        for (int i = 0; i < 5000 && !answered; ++i) {
            ts.step();
            if (!answered) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
};

TEST_P(ShareButtons, AnswerWhatTheActionDidWithTheAbsolutePath) {
    const ButtonCase& c = GetParam();
    clipboard.clear();
    Desktop::setOpener({dir.file("no-opener-here")}, 60.0);
    c.setUp(dir);
    const ScopedWorkingFolder cwd(dir.path());
    ShareSheet::current().open(
        {"cache/../cache/shared img.png", "s", "t", ""},
        [this](ShareResult r, const std::string& target) { answered = std::make_pair(r, target); });
    ts.step();
    ASSERT_TRUE(Ui::pressButton(scene(), c.button));
    waitForAnswer();
    ASSERT_TRUE(answered) << "no answer";
    EXPECT_EQ(answered->first, c.result);
    EXPECT_EQ(answered->second, c.target);
    EXPECT_FALSE(dialog->isOpen());
    if (*c.failure == '\0') {
        EXPECT_EQ(dialog->lastFailure(), "");
    } else {
        EXPECT_NE(dialog->lastFailure().find(c.failure), std::string::npos)
            << dialog->lastFailure();
        EXPECT_NE(dialog->notice->text().find(c.failure), std::string::npos)
            << "the player is told why: " << dialog->notice->text();
    }
    const std::string absolute = dir.file("cache/shared img.png");
    if (std::string(c.target) == "copy") {
        EXPECT_EQ(clipboard, absolute);
    }
    if (std::string(c.target) == "open") {
        EXPECT_EQ(test::readBytes(dir.file("opened")),
                  "file://" + dir.file("cache/shared%20img.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ShareButtons,
    testing::Values(
        ButtonCase{"save", "Save to Pictures", [](const test::TempDir&) {}, ShareResult::Shared,
                   "save", ""},
        ButtonCase{"saveIntoAFile", "Save to Pictures",
                   [](const test::TempDir& d) {
                       test::writeBytes(d.file("home/Pictures"), "a file, not a folder");
                   },
                   ShareResult::NotShared, "", "home/Pictures"},
        ButtonCase{"copy", "Copy path",
                   [](const test::TempDir&) {
                       Desktop::setClipboard([](const std::string& text) {
                           clipboard = text;
                           return std::string();
                       });
                   },
                   ShareResult::Shared, "copy", ""},
        ButtonCase{"copyWithoutClipboard", "Copy path", [](const test::TempDir&) {},
                   ShareResult::NotShared, "", "no clipboard"},
        ButtonCase{"open", "Open", [](const test::TempDir& d) { installOpener(d, 0); },
                   ShareResult::Shared, "open", ""},
        ButtonCase{"openMissingFile", "Open", [](const test::TempDir& d) { installOpener(d, 2); },
                   ShareResult::NotShared, "", "exited with status 2 (the file does not exist)"},
        ButtonCase{"openNoViewer", "Open", [](const test::TempDir& d) { installOpener(d, 3); },
                   ShareResult::NotShared, "", "exited with status 3"},
        ButtonCase{"openerMissing", "Open", [](const test::TempDir&) {}, ShareResult::NotShared, "",
                   "cannot start"},
        ButtonCase{"openerShowsTheViewerItself", "Open",
                   [](const test::TempDir& d) { installOpener(d, 1, 2.0, 0.3); },
                   ShareResult::Shared, "open", ""},
        ButtonCase{"cancel", "Cancel", [](const test::TempDir&) {}, ShareResult::NotShared, "",
                   ""}),
    [](const testing::TestParamInfo<ButtonCase>& param) { return std::string(param.param.label); });

// Targets of another platform: a label for some actions only, and jobs that run until the test
// gives them an outcome.
class HeldTargets final : public ShareTargets {
public:
    struct Job final : public ShareJob {
        HeldTargets* owner = nullptr;
        std::optional<ShareOutcome> poll() override { return owner->outcome; }
        ShareOutcome settle() override {
            ++owner->settled;
            return owner->outcome.value_or(ShareOutcome{false, "", "", "", "cut short"});
        }
        std::string progress() const override { return "Busy"; }
        bool recordsScreen() const override { return owner->recording; }
    };
    std::map<Action, std::string> labels;
    std::optional<ShareOutcome> outcome;
    bool recording = false;
    int settled = 0;
    std::vector<std::pair<std::string, std::string>> started;  // picture, name

    std::string label(Action action) const override {
        const auto found = labels.find(action);
        return found == labels.end() ? "" : found->second;
    }
    std::unique_ptr<ShareJob> start(Action, const ShareRequest& request,
                                    const std::string& name) override {
        started.emplace_back(request.filePath, name);
        auto job = std::make_unique<Job>();
        job->owner = this;
        return job;
    }
};

class OtherTargetsTest : public ShareTest {
protected:
    OtherTargetsTest() {
        targets->labels = {{ShareTargets::Action::Save, "Share picture"},
                           {ShareTargets::Action::Clip, "Record"}};
        ShareTargets::set(targets);
        buildShareUi(scene());
        ts.step();
        dialog = scene().findObjectOfType<ShareDialog>(true);
        test::writeBytes(picture, "png bytes");
    }
    ~OtherTargetsTest() override { ShareTargets::set(nullptr); }
    void request() {
        ShareSheet::current().open(
            {picture, "s", "t", ""},
            [this](ShareResult r, const std::string& target) { answers.emplace_back(r, target); });
        ts.step();
    }
    bool panelShown() const { return dialog->box && dialog->box->activeInHierarchy(); }

    std::shared_ptr<HeldTargets> targets = std::make_shared<HeldTargets>();
    std::string picture = dir.file("cache/shared img.png");
    ShareDialog* dialog = nullptr;
    std::vector<std::pair<ShareResult, std::string>> answers;
};

TEST_F(OtherTargetsTest, TheDialogOffersTheirActionsAndWaitsForTheirOutcome) {
    request();
    for (const char* absent : {"Save to Pictures", "Copy path", "Open", "Save clip"}) {
        EXPECT_EQ(Ui::findButton(scene(), absent), nullptr) << absent;
    }
    ASSERT_TRUE(Ui::pressButton(scene(), "Share picture"));
    ASSERT_EQ(targets->started.size(), 1u);
    EXPECT_EQ(targets->started[0].first, fs::absolute(picture).lexically_normal().string());
    EXPECT_TRUE(std::regex_match(targets->started[0].second,
                                 std::regex(R"(Orbiclast \d{4}-\d\d-\d\d \d\d-\d\d-\d\d\.png)")))
        << targets->started[0].second;
    ts.step();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_EQ(dialog->progress->text, "Busy");
    // While it runs, nothing else is taken: neither Cancel nor a second action.
    EXPECT_TRUE(Ui::pressButton(scene(), "Cancel"));
    EXPECT_TRUE(Ui::pressButton(scene(), "Record"));
    EXPECT_EQ(targets->started.size(), 1u);
    EXPECT_TRUE(answers.empty());

    targets->outcome = ShareOutcome{true, "download", "Downloaded it", "x.png", ""};
    ts.step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(ShareResult::Shared, std::string("download")));
    EXPECT_EQ(dialog->notice->text(), "Downloaded it");
    EXPECT_EQ(dialog->lastSavedCopy(), "x.png");
    EXPECT_TRUE(dialog->progress->text.empty());
    EXPECT_FALSE(dialog->isOpen());
}

TEST_F(OtherTargetsTest, ARecordingKeepsTheDialogOutOfThePictureUntilItEnds) {
    targets->recording = true;
    request();
    ASSERT_TRUE(Ui::pressButton(scene(), "Record"));
    EXPECT_TRUE(std::regex_search(targets->started.at(0).second, std::regex(R"(\.webp$)")));
    ts.step();
    EXPECT_TRUE(dialog->isOpen());
    EXPECT_TRUE(dialog->clipEncoding());
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(dialog->gameObject().getComponent<Image>()->enabled()) << "presses reach the game";

    targets->outcome = ShareOutcome{false, "", "Clip not saved: no recorder", "", "no recorder"};
    ts.step();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], std::make_pair(ShareResult::NotShared, std::string()));
    EXPECT_EQ(dialog->lastFailure(), "no recorder");
    EXPECT_EQ(dialog->lastClipError(), "no recorder");
    EXPECT_EQ(dialog->notice->text(), "Clip not saved: no recorder");

    // Shown whole again for the next picture.
    request();
    EXPECT_TRUE(panelShown());
    EXPECT_TRUE(dialog->gameObject().getComponent<Image>()->enabled());
}

TEST_F(OtherTargetsTest, ANewPictureSettlesTheActionUnderWayForTheFirst) {
    request();
    ASSERT_TRUE(Ui::pressButton(scene(), "Share picture"));
    request();
    EXPECT_EQ(targets->settled, 1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].first, ShareResult::NotShared);
    EXPECT_EQ(dialog->lastFailure(), "cut short");
    EXPECT_TRUE(dialog->isOpen()) << "the new picture is shown";
    ASSERT_TRUE(Ui::pressButton(scene(), "Share picture"));
    EXPECT_EQ(targets->started.size(), 2u);
}

TEST(ShareUrl, FileUrlsAreAbsoluteAndPercentEncoded) {
    EXPECT_EQ(Desktop::fileUrl("/tmp/a b/shared img.png"), "file:///tmp/a%20b/shared%20img.png");
    EXPECT_EQ(Desktop::fileUrl("/x/\xC3\xBC%#?&+.png"), "file:///x/%C3%BC%25%23%3F%26%2B.png");
    EXPECT_EQ(Desktop::fileUrl("/x/./y/../A-z_0~.png"), "file:///x/A-z_0~.png");
    const std::string relative = Desktop::fileUrl("d_share/cache/shared img.png");
    EXPECT_EQ(relative.rfind("file:///", 0), 0u) << relative;
    EXPECT_TRUE(relative.ends_with("/d_share/cache/shared%20img.png")) << relative;
}

TEST(ShareCapturePath, IsAbsoluteWithARelativeDataFolder) {
    const test::ScopedEnv noCache{"ORBICLAST_CACHE_DIR", ""};
    Paths::setRoot("d_share");
    const fs::path path = SocialActivities::capturePath();
    Paths::reset();
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path, fs::current_path() / "d_share/cache/shared img.png");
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
