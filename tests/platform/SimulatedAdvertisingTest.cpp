#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SimulatedAdvertising.h"

namespace orbiclast {
namespace {

using Mode = SimulatedAdvertising::Mode;

// Writes every result it receives as one line.
class Journal : public AdsInitializationListener, public AdsLoadListener, public AdsShowListener {
public:
    std::vector<std::string> lines;
    void OnInitializationComplete() override { lines.push_back("init ok"); }
    void OnInitializationFailed(const std::string& error, const std::string&) override {
        lines.push_back("init failed " + error);
    }
    void OnAdLoaded(const std::string& p) override { lines.push_back("loaded " + p); }
    void OnAdFailedToLoad(const std::string& p, const std::string& error,
                          const std::string&) override {
        lines.push_back("load failed " + p + " " + error);
    }
    void OnAdShowFailure(const std::string& p, const std::string& error,
                         const std::string&) override {
        lines.push_back("show failed " + p + " " + error);
    }
    void OnAdShowStart(const std::string& p) override { lines.push_back("start " + p); }
    void OnAdShowClick(const std::string& p) override { lines.push_back("click " + p); }
    void OnAdShowComplete(const std::string& p, AdsShowCompletionState s) override {
        lines.push_back("complete " + p + " " + completionStateName(s));
    }
};

class SimulatedAds : public ::testing::Test {
protected:
    void start(Mode mode) {
        ads = std::make_unique<SimulatedAdvertising>(mode);
        ads->initialize("game", true, journal);
    }
    // Advances in frame-sized steps.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.05f) ads->advance(0.05f);
    }
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::unique_ptr<SimulatedAdvertising> ads;
};

TEST_F(SimulatedAds, ModesDecideStartUpAndLoads) {
    struct Case {
        const char* name;
        float loadTime;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"normal", 1.0f, {"init ok", "loaded video"}},
        {"off", 1.0f, {"init failed INTERNAL_ERROR", "load failed video NOT_INITIALIZED"}},
        {"no-fill", 1.0f, {"init ok", "load failed video NO_FILL"}},
        {"slow", 10.0f, {"init ok", "loaded video"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        journal->lines.clear();
        const auto mode = SimulatedAdvertising::modeFromName(c.name);
        ASSERT_TRUE(mode);
        EXPECT_STREQ(SimulatedAdvertising::modeName(*mode), c.name);
        start(*mode);
        EXPECT_TRUE(journal->lines.empty());  // never from inside the call
        run(SimulatedAdvertising::kInitializationDelay + 0.01f);
        ASSERT_EQ(journal->lines.size(), 1u);
        ads->load("video", journal);
        run(c.loadTime - 0.1f);
        EXPECT_EQ(journal->lines.size(), 1u);
        run(0.2f);
        EXPECT_EQ(journal->lines, c.lines);
    }
    EXPECT_FALSE(SimulatedAdvertising::modeFromName("fast"));
}

TEST_F(SimulatedAds, InterstitialOffersSkipAfterAFewSecondsAndCloseAtTheEnd) {
    start(Mode::Normal);
    run(0.6f);
    ads->load("video", journal);
    run(1.1f);
    journal->lines.clear();
    ads->show("video", journal);
    ASSERT_NE(ads->screen(), nullptr);
    EXPECT_EQ(ads->showing(), "video");
    EXPECT_TRUE(ads->screen()->testMode);
    EXPECT_TRUE(journal->lines.empty());
    ads->advance(0.0f);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"start video"}));
    ads->skip();  // not offered yet
    run(1.0f);
    EXPECT_NE(ads->screen(), nullptr);
    EXPECT_FALSE(ads->screen()->canSkip());
    run(SimulatedAdvertising::kInterstitialSkipAfter);
    ASSERT_TRUE(ads->screen()->canSkip());
    ads->close();  // not offered before the end
    EXPECT_NE(ads->screen(), nullptr);
    ads->skip();
    EXPECT_EQ(ads->screen(), nullptr);
    EXPECT_EQ(journal->lines.size(), 1u);
    ads->advance(0.0f);
    EXPECT_EQ(journal->lines.back(), "complete video SKIPPED");
    // Still loaded: it shows again without a new load.
    ads->show("video", journal);
    EXPECT_NE(ads->screen(), nullptr);
}

TEST_F(SimulatedAds, RewardedVideoCannotBeSkippedAndCompletesWithClose) {
    start(Mode::Normal);
    run(0.6f);
    ads->load("rewardedVideo", journal);
    run(1.1f);
    journal->lines.clear();
    ads->show("rewardedVideo", journal);
    run(SimulatedAdvertising::kRewardedLength - 0.5f);
    ads->skip();
    ads->close();
    ASSERT_NE(ads->screen(), nullptr);
    EXPECT_FALSE(ads->screen()->canSkip());
    run(1.0f);
    EXPECT_TRUE(ads->screen()->finished());
    EXPECT_FLOAT_EQ(ads->screen()->remaining(), 0.0f);
    ads->close();
    run(0.05f);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"start rewardedVideo",
                                                        "complete rewardedVideo COMPLETED"}));
}

TEST_F(SimulatedAds, ShowsThatCannotHappenFailThroughTheListener) {
    start(Mode::Normal);
    run(0.6f);
    journal->lines.clear();
    ads->show("video", journal);  // never loaded
    EXPECT_EQ(ads->screen(), nullptr);
    ads->load("rewardedVideo", journal);
    ads->load("video", journal);
    run(1.1f);
    ads->show("video", journal);
    ads->show("rewardedVideo", journal);  // one at a time
    run(0.05f);
    EXPECT_EQ(journal->lines,
              (std::vector<std::string>{"show failed video NOT_READY", "loaded rewardedVideo",
                                        "loaded video", "start video",
                                        "show failed rewardedVideo ALREADY_SHOWING"}));
    EXPECT_EQ(ads->showing(), "video");
}

TEST_F(SimulatedAds, ADeadListenerGetsNothing) {
    start(Mode::Normal);
    journal.reset();
    run(1.0f);
    EXPECT_TRUE(ads->isInitialized());
}

}  // namespace
}  // namespace orbiclast
