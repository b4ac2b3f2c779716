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
    std::string unlocks() {
        GameObject* o = t.scene().find("Unlocks");
        return o ? o->getComponentInChildren<Text>()->text : "(no Unlocks line)";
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
    // It says what it is for; Planet 5 is Saturn.
    EXPECT_EQ(unlocks(), "Watch it to unlock Saturn");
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
    EXPECT_EQ(unlocks(), "") << "an interstitial unlocks nothing";
    EXPECT_FALSE(press("Skip"));
    t.simulate(SimulatedAdvertising::kInterstitialSkipAfter);
    ASSERT_TRUE(press("Skip"));
    t.step(2);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(planet(), 2);
    EXPECT_EQ(menu().allowedPlanets, (std::set<int>{2}));
}

// The card fits every screen from a small phone to 4K; its Close ad, offered at the end, is a
// reachable 48 px target in its header.
TEST_F(AdOverlayScene, TheCardFitsEveryWindowWithItsButtonsReachable) {
    t.simulate(1.7f);
    ASSERT_TRUE(press("Planets"));
    ASSERT_TRUE(press("Planet 5"));
    t.simulate(SimulatedAdvertising::kRewardedLength + 0.1f);
    for (const glm::ivec2 window : {glm::ivec2(360, 640), glm::ivec2(390, 844),
                                    glm::ivec2(1280, 720), glm::ivec2(3840, 2160)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        Screen::setSize(window.x, window.y);
        input.setScreenSize(window.x, window.y);
        t.step(2);
        Ui::layout(t.scene());  // as a drawn frame does
        const UiRect card = Ui::screenRect(*t.scene().find("Card"));
        EXPECT_GE(card.min.x, -0.5f);
        EXPECT_GE(card.min.y, -0.5f);
        EXPECT_LE(card.max.x, static_cast<float>(window.x) + 0.5f);
        EXPECT_LE(card.max.y, static_cast<float>(window.y) + 0.5f);
        const UiRect close = Ui::screenRect(*t.scene().find("Close ad"));
        EXPECT_GE(close.height(), 47.5f);
        EXPECT_EQ(Ui::buttonAt(t.scene(), close.center()), Ui::findButton(t.scene(), "Close ad"));
        EXPECT_LE(close.max.y, card.max.y + 0.5f);
    }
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
