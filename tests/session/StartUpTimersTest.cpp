#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "ads/InterstitialAds.h"
#include "platform/RecordingAnalytics.h"
#include "platform/ScriptedAdvertising.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "state/GameInstance.h"
#include "session/SInitializer.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

// The initializer alone with its interstitial component, on quarter-second frames: the timed
// calls of the start run on game time, so each must land in the frame that crosses its delay.
class StartUpTimers : public ::testing::Test {
protected:
    void SetUp() override {
        GameInstance& game = GameInstance::getInstance();
        game.quality = "high";
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = 2;
        Services::setAnalytics(analytics);
        Services::setAdvertising(advertising);
        GameObject* object = t.scene().createObject("Initializer");
        ads = object->addComponent<InterstitialAds>();
        ads->isReady = true;
        init = object->addComponent<SInitializer>();
        init->interstitialAds = ads;
        t.step();  // starts both
        startTime = Time::time();
    }

    float elapsed() const { return Time::time() - startTime; }
    // Interstitials shown so far; each one is watched to its end at once.
    int shown() {
        while (advertising->showing())
            advertising->showCompletes(AdsShowCompletionState::COMPLETED);
        return advertising->showCount("video");
    }
    // Steps until `seconds` after the start, noting when each event name first appears.
    void runUntil(float seconds) {
        while (elapsed() < seconds) {
            t.step();
            for (const AnalyticsEvent& e : analytics->events())
                firstSeen.try_emplace(e.name, elapsed());
        }
    }

    test::TestScene t{0.25f};
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<ScriptedAdvertising> advertising = std::make_shared<ScriptedAdvertising>();
    InterstitialAds* ads = nullptr;
    SInitializer* init = nullptr;
    float startTime = 0.0f;
    std::map<std::string, float> firstSeen;
};

TEST_F(StartUpTimers, DurationEventsArriveOnceAtTheirTimes) {
    struct Case {
        const char* event;
        float seconds;
    };
    const Case cases[] = {{"Game Duration 30 sec", 30.0f},
                          {"Game Duration 60 sec_v2", 60.0f},
                          {"Game Duration 120 sec", 120.0f}};
    runUntil(125.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        ASSERT_EQ(firstSeen.count(c.event), 1u);
        EXPECT_GE(firstSeen[c.event], c.seconds - 1e-3f);
        EXPECT_LE(firstSeen[c.event], c.seconds + t.dt() + 1e-3f);
        EXPECT_EQ(analytics->count(c.event), 1u);
    }
}

TEST_F(StartUpTimers, TheThirtySecondInterstitialShowsOnceAndRestartsTheReloadCount) {
    EXPECT_EQ(init->amountOfReloads, 1);  // the start-up reload
    init->reload();
    init->reload();
    runUntil(30.0f - t.dt());
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(init->amountOfReloads, 3);

    runUntil(30.0f + t.dt());
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(init->amountOfReloads, 0);

    // Only reloads count on from there: the fifth one shows the next interstitial.
    runUntil(125.0f);
    EXPECT_EQ(shown(), 1);
    for (int i = 0; i < 4; ++i) init->reload();
    EXPECT_EQ(shown(), 1);
    init->reload();
    EXPECT_EQ(shown(), 2);
}

}  // namespace
}  // namespace orbiclast
