#include <gtest/gtest.h>

#include "ads/AdsInitializer.h"
#include "ads/RewardedVideoAdsNew.h"
#include "menu/MenuSceneFixture.h"
#include "platform/Log.h"

namespace orbiclast {
namespace {

using State = AdsShowCompletionState;

class Ads : public test::MenuSceneFixture {
protected:
    // Start-up answered and both placements loaded.
    void loadBoth() {
        ads->completeInitialization();
        ASSERT_TRUE(ads->loadSucceeds("rewardedVideo"));
        ASSERT_TRUE(ads->loadSucceeds("video"));
    }
    // Runs frames until the missed-video timers have ticked `ticks` more times (first at 1 s,
    // then every 3 s after the scene started).
    void untilTick(int tick) {
        t.simulate(1.0f + 3.0f * static_cast<float>(tick - 1) + 0.1f - elapsed_);
        elapsed_ = 1.0f + 3.0f * static_cast<float>(tick - 1) + 0.1f;
    }
    std::vector<std::string> names() const { return analytics->names(); }

    float elapsed_ = 0.0f;
};

TEST_F(Ads, StartUpLoadsTheRewardedPlacementThenTheInterstitial) {
    EXPECT_EQ(ads->initializations(), 1);
    EXPECT_EQ(ads->gameId(), "orbiclast-desktop");
    EXPECT_FALSE(ads->testMode());
    EXPECT_TRUE(ads->loads().empty());
    ads->completeInitialization();
    EXPECT_EQ(ads->loads(), (std::vector<std::string>{"rewardedVideo", "video"}));
    EXPECT_TRUE(Log::contains("initilalize ADs"));
    EXPECT_TRUE(Log::contains("Inter ADs"));
}

TEST_F(Ads, RequestWhileNotReadyGrantsAtOnceAndShowsOneVideoOnTheFirstTickAfterALoad) {
    analytics->clear();
    rewarded().ShowRewardedVideo(4);
    EXPECT_EQ(names(), (std::vector<std::string>{"Rewarded Video Not Loaded"}));
    EXPECT_TRUE(
        Log::contains("Rewarded video is not ready at the moment! Please try again later!"));
    EXPECT_EQ(rewarded().amountOfMissedVideos, 1);
    EXPECT_EQ(menu().planetIdToAllowAsync, 4);
    EXPECT_EQ(init().planetIdToUnlockAsync, 4);
    t.step();
    EXPECT_EQ(planet(), 4);
    EXPECT_TRUE(menu().allowedPlanets.contains(4));
    EXPECT_EQ(storedText(), "[2,4]");

    untilTick(1);
    EXPECT_TRUE(ads->shows().empty());  // nothing loaded yet
    loadBoth();
    EXPECT_TRUE(ads->shows().empty());  // a load shows nothing by itself
    untilTick(2);
    ASSERT_EQ(ads->showCount("rewardedVideo"), 1);
    EXPECT_TRUE(ads->shows()[0].withListener);
    EXPECT_EQ(rewarded().amountOfMissedVideos, 0);
    EXPECT_EQ(analytics->count("Rewarded Video Loaded Delayed"), 1u);
    untilTick(3);
    EXPECT_EQ(ads->showCount("rewardedVideo"), 1);
}

TEST_F(Ads, TwoMissedVideosShowOnTwoTicksAndEachCompletionGrantsTheLastRequest) {
    rewarded().ShowRewardedVideo(3);
    rewarded().ShowRewardedVideo(6);
    EXPECT_EQ(rewarded().amountOfMissedVideos, 2);
    t.step();
    EXPECT_EQ(planet(), 6);  // two stores before a frame load only the last one
    loadBoth();
    untilTick(1);
    EXPECT_EQ(ads->showCount("rewardedVideo"), 1);
    init().reloadPlanet(0);
    ASSERT_TRUE(ads->showCompletes(State::COMPLETED));
    t.step();
    EXPECT_EQ(planet(), 6);
    untilTick(2);
    EXPECT_EQ(ads->showCount("rewardedVideo"), 2);
    EXPECT_EQ(rewarded().amountOfMissedVideos, 0);
    EXPECT_EQ(analytics->count("Rewarded Video Loaded Delayed"), 2u);
}

TEST_F(Ads, ReadyVideoGrantsOnlyWhenCompletedOrSkippedAndEveryResultLoadsAgain) {
    struct Case {
        State state;
        bool grants;
    };
    const Case cases[] = {
        {State::COMPLETED, true}, {State::SKIPPED, true}, {State::UNKNOWN, false}};
    int planetId = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(completionStateName(c.state));
        loadBoth();
        init().reloadPlanet(2);
        t.step();
        analytics->clear();
        rewarded().ShowRewardedVideo(planetId);
        EXPECT_EQ(rewarded().amountOfMissedVideos, 0);
        EXPECT_TRUE(analytics->names().empty());
        t.step();
        EXPECT_EQ(planet(), 2);  // nothing until the video ends
        const size_t loadsBefore = ads->loads().size();
        ASSERT_TRUE(ads->showCompletes(c.state));
        EXPECT_EQ(ads->loads().size(), loadsBefore + 1);
        EXPECT_EQ(ads->loads().back(), "rewardedVideo");
        t.step();
        EXPECT_EQ(planet(), c.grants ? planetId : 2);
        EXPECT_EQ(menu().allowedPlanets.contains(planetId), c.grants);
        ads->loadSucceeds("rewardedVideo");
        ++planetId;
    }
}

TEST_F(Ads, CompletionForAnotherPlacementChangesNothingAndLoadsNothing) {
    loadBoth();
    rewarded().ShowRewardedVideo(9);
    const size_t loads = ads->loads().size();
    ASSERT_TRUE(ads->reportCompletion("video", State::COMPLETED));
    t.step();
    EXPECT_EQ(ads->loads().size(), loads);
    EXPECT_EQ(menu().planetIdToAllowAsync, -1);
    EXPECT_EQ(planet(), 2);
    EXPECT_FALSE(menu().allowedPlanets.contains(9));
}

TEST_F(Ads, FailedShowLoadsAgainWithoutGrantingAndFailedLoadClearsReadiness) {
    loadBoth();
    rewarded().ShowRewardedVideo(10);
    ASSERT_TRUE(ads->showFails());
    EXPECT_EQ(ads->loads().back(), "rewardedVideo");
    EXPECT_TRUE(rewarded().adReady);
    t.step();
    EXPECT_FALSE(menu().allowedPlanets.contains(10));
    ads->loadFails("rewardedVideo");
    EXPECT_FALSE(rewarded().adReady);
    ads->loadFails("video");
    EXPECT_TRUE(interstitial().isReady);  // it was not waiting for a load
}

TEST_F(Ads, InterstitialRequestedBeforeAnyLoadShowsOnTheFirstTickAfterIt) {
    analytics->clear();
    interstitial().ShowInterstitialAd();
    EXPECT_EQ(names(), (std::vector<std::string>{"Interstitial Ad Not Loaded"}));
    EXPECT_TRUE(Log::contains("Interstitial ad not ready at the moment! Please try again later!"));
    untilTick(1);
    EXPECT_TRUE(ads->shows().empty());
    loadBoth();
    untilTick(2);
    ASSERT_EQ(ads->showCount("video"), 1);
    EXPECT_FALSE(ads->shows()[0].withListener);
    EXPECT_EQ(analytics->count("Interstitial Ad Loaded Delayed"), 1u);
    EXPECT_EQ(interstitial().amountOfMissedVideos, 0);
    // A show neither clears readiness nor loads again.
    interstitial().ShowInterstitialAd();
    EXPECT_EQ(ads->showCount("video"), 2);
    EXPECT_TRUE(interstitial().isReady);
    EXPECT_EQ(ads->loads(), (std::vector<std::string>{"rewardedVideo", "video"}));
}

TEST_F(Ads, MissedVideosGoOutOnePerTickAtOneFourAndSevenSeconds) {
    for (int i = 0; i < 3; ++i) {
        interstitial().ShowInterstitialAd();
        rewarded().ShowRewardedVideo(3);
    }
    loadBoth();
    struct Sample {
        float at;  // seconds since the scene started
        size_t shown;
    };
    const Sample samples[] = {{0.9f, 0}, {1.1f, 1}, {3.9f, 1}, {4.1f, 2},
                              {6.9f, 2}, {7.1f, 3}, {12.0f, 3}};
    float now = 0.0f;
    for (const Sample& s : samples) {
        t.simulate(s.at - now);
        now = s.at;
        EXPECT_EQ(ads->showCount("video"), s.shown) << "interstitials at " << s.at << " s";
        EXPECT_EQ(ads->showCount("rewardedVideo"), s.shown) << "rewarded at " << s.at << " s";
    }
}

TEST_F(Ads, TheThirtySecondAndEveryFifthReloadInterstitials) {
    loadBoth();
    t.simulate(30.1f);
    EXPECT_EQ(ads->showCount("video"), 1);
    EXPECT_EQ(init().amountOfReloads, 0);
    for (int i = 0; i < 4; ++i) init().reload();
    EXPECT_EQ(ads->showCount("video"), 1);
    init().reload();
    EXPECT_EQ(ads->showCount("video"), 2);
    EXPECT_EQ(init().amountOfReloads, 0);
}

TEST_F(Ads, FailedStartUpGrantsEveryPlanetAtOnce) {
    ads->failInitialization();
    EXPECT_TRUE(ads->loads().empty());
    for (int id : {0, 11, 12}) {
        menu().triggerPlanetUnlock(id);
        t.step();
        EXPECT_EQ(planet(), id);
        EXPECT_TRUE(menu().allowedPlanets.contains(id));
    }
    EXPECT_EQ(storedText(), "[0,2,11,12]");
    interstitial().ShowInterstitialAd();
    EXPECT_EQ(interstitial().amountOfMissedVideos, 1);
    t.simulate(8.0f);
    EXPECT_TRUE(ads->shows().empty());
}

TEST_F(Ads, GameIdAndTestModeComeFromTheSettings) {
    const std::pair<const char*, bool> modes[] = {
        {"1", true}, {"true", true}, {"0", false}, {"no", false}};
    for (const auto& [text, on] : modes) {
        store->set(AdsInitializer::kGameIdKey, "4455667");
        store->set(AdsInitializer::kTestModeKey, text);
        GameObject* o = t.scene().createObject("MoreAds");
        o->addComponent<AdsInitializer>();
        t.step();
        EXPECT_EQ(ads->gameId(), "4455667");
        EXPECT_EQ(ads->testMode(), on) << text;
    }
}

TEST_F(Ads, ResultsForADestroyedComponentAreDropped) {
    ads->completeInitialization();
    t.scene().destroy(&rewarded().gameObject());  // the systems object, with every ad component
    t.step();
    EXPECT_TRUE(ads->loadSucceeds("rewardedVideo"));  // answered to nobody, no crash
}

TEST(AdsWeaponVideos, CountMissedVideosAndGrantNothing) {
    test::TestScene t;
    auto ads = std::make_shared<ScriptedAdvertising>();
    auto analytics = std::make_shared<RecordingAnalytics>();
    Services::setAdvertising(ads);
    Services::setAnalytics(analytics);
    auto* videos = t.scene().createObject("Videos")->addComponent<RewardedVideoAdsNew>();
    t.step();
    videos->ShowRewardedVideoWeapon(3);
    videos->ShowRewardedVideoDifficulty(2);
    EXPECT_EQ(videos->weaponToUnlock, 3);
    EXPECT_EQ(videos->difficultyLevelToUnlock, 2);
    EXPECT_EQ(videos->amountOfMissedVideos, 2);
    EXPECT_EQ(analytics->count("Rewarded Video Not Loaded"), 2u);
    t.simulate(10.0f);
    EXPECT_TRUE(ads->shows().empty());  // no timer of its own
    videos->loadAds();
    ads->loadSucceeds("rewardedVideo");
    videos->ShowRewardedVideo();
    EXPECT_EQ(ads->showCount("rewardedVideo"), 1);
    ads->showCompletes(AdsShowCompletionState::COMPLETED);
    EXPECT_EQ(ads->loads().size(), 1u);  // a completion does nothing
    videos->showMissedVideo();
    EXPECT_EQ(videos->amountOfMissedVideos, 1);
    EXPECT_EQ(analytics->count("Rewarded Video Loaded Delayed"), 1u);
}

}  // namespace
}  // namespace orbiclast
