#include <gtest/gtest.h>

#include "ads/InterstitialAds.h"
#include "ads/RewardedVideoAds.h"
#include "game/GameSceneFixture.h"
#include "menu/MenuController.h"
#include "platform/SimulatedAdvertising.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "session/SInitializer.h"

namespace orbiclast {
namespace {

// The game scene on the simulated network: advertisements appear as the in-game overlay.
class AdOverlayScene : public test::GameSceneFixture {
protected:
    void SetUp() override {
        Services::setSettings(std::make_shared<SettingsStore>(std::string()));
        ads = std::make_shared<SimulatedAdvertising>(mode);
        Services::setAdvertising(ads);
        GameSceneFixture::SetUp();
    }
    bool press(const char* name) { return Ui::pressButton(t.scene(), name); }
    bool overlayShown() {
        GameObject* canvas = t.scene().find("AdCanvas", true);
        return canvas && canvas->activeSelf() && canvas->getComponent<Canvas>()->modal;
    }
    MenuController& menu() { return *t.scene().findObjectOfType<MenuController>(); }
    int planet() const { return GameInstance::getInstance().selectedPlanet->index; }

    SimulatedAdvertising::Mode mode = SimulatedAdvertising::Mode::Normal;
    std::shared_ptr<SimulatedAdvertising> ads;
};

TEST_F(AdOverlayScene, RewardedVideoOwnsTheScreenUntilClosedThenUnlocksThePlanet) {
    t.simulate(1.7f);  // start-up and both loads
    ASSERT_TRUE(t.scene().findObjectOfType<RewardedVideoAds>()->adReady);
    ASSERT_TRUE(press("Planets"));
    ASSERT_TRUE(press("Planet 5"));
    t.step();
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(ads->showing(), "rewardedVideo");
    EXPECT_TRUE(Input::current().captured());
    EXPECT_NE(Ui::findText(t.scene(), "ADVERTISEMENT"), nullptr);
    // Nothing under it can be pressed, and neither Skip nor Close ad is offered yet.
    EXPECT_FALSE(press("Settings"));
    EXPECT_FALSE(press("Skip"));
    EXPECT_FALSE(press("Close ad"));
    EXPECT_EQ(Ui::raycast(t.scene(), {640, 700})->name(), "AdOverlay");
    t.simulate(SimulatedAdvertising::kRewardedLength / 2);
    EXPECT_FALSE(press("Skip"));
    EXPECT_EQ(planet(), 2);
    t.simulate(SimulatedAdvertising::kRewardedLength / 2 + 0.1f);
    EXPECT_NE(Ui::findText(t.scene(), "Thanks for watching"), nullptr);
    ASSERT_TRUE(press("Close ad"));
    t.step(2);
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(Input::current().captured());
    EXPECT_EQ(planet(), 5);
    EXPECT_TRUE(menu().allowedPlanets.contains(5));
    EXPECT_TRUE(press("Settings"));
    EXPECT_EQ(analytics->count("Rewarded Video Not Loaded"), 0u);
}

TEST_F(AdOverlayScene, InterstitialCanBeSkippedAfterAFewSecondsAndGrantsNothing) {
    t.simulate(30.2f);  // the first interstitial is due 30 s after the start
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(ads->showing(), "video");
    EXPECT_FALSE(press("Skip"));
    t.simulate(SimulatedAdvertising::kInterstitialSkipAfter);
    ASSERT_TRUE(press("Skip"));
    t.step(2);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(planet(), 2);
    EXPECT_EQ(menu().allowedPlanets, (std::set<int>{2}));
}

class NoFillScene : public AdOverlayScene {
protected:
    void SetUp() override {
        mode = SimulatedAdvertising::Mode::NoFill;
        AdOverlayScene::SetUp();
    }
};

TEST_F(NoFillScene, PlanetsAreGrantedAtOnceAndNoOverlayEverShows) {
    t.simulate(2.0f);
    ASSERT_TRUE(press("Planets"));
    ASSERT_TRUE(press("Planet 9"));
    t.step();
    EXPECT_EQ(planet(), 9);
    t.simulate(35.0f);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(t.scene().findObjectOfType<RewardedVideoAds>()->amountOfMissedVideos, 1);
    EXPECT_EQ(t.scene().findObjectOfType<InterstitialAds>()->amountOfMissedVideos, 1);
}

}  // namespace
}  // namespace orbiclast
