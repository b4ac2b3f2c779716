#include <gtest/gtest.h>

#include "menu/MenuSceneFixture.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "state/ComfortSettings.h"
#include "ui/MenuUi.h"

namespace orbiclast {
namespace {

class MenuPanels : public test::MenuSceneFixture {
protected:
    bool press(const char* name) { return Ui::pressButton(t.scene(), name); }
    void escape() {
        frameWith([](InputState& in) {
            in.keyDown(Key::Escape);
            in.keyUp(Key::Escape);
        });
    }
    // Which of sub-menu, roadmap and settings are open.
    std::array<bool, 3> open() {
        return {menu().opened, menu().roadmapVisible(), menu().settingsVisible()};
    }
};

TEST_F(MenuPanels, OnePanelAtATimeAndEscapeOrCloseShutsIt) {
    using Open = std::array<bool, 3>;
    ASSERT_TRUE(press("Planets"));
    EXPECT_EQ(open(), (Open{true, false, false}));
    ASSERT_TRUE(press("Roadmap"));
    EXPECT_EQ(open(), (Open{false, true, false}));
    ASSERT_TRUE(press("Settings"));
    EXPECT_EQ(open(), (Open{false, false, true}));
    escape();
    EXPECT_EQ(open(), (Open{false, false, false}));

    // Each panel's own Close is the only Close on screen while it is open.
    for (const char* name : {"Planets", "Roadmap", "Settings"}) {
        ASSERT_TRUE(press(name));
        t.step();
        ASSERT_TRUE(press("Close")) << name;
        t.step();
        EXPECT_EQ(open(), (Open{false, false, false})) << name;
    }
    ASSERT_TRUE(press("Roadmap"));
    escape();
    EXPECT_FALSE(menu().roadmapVisible());
    ASSERT_TRUE(press("Planets"));
    t.step();
    escape();
    EXPECT_FALSE(menu().opened);
    // A second press of a panel's button closes it.
    ASSERT_TRUE(press("Settings"));
    ASSERT_TRUE(press("Settings"));
    EXPECT_FALSE(menu().settingsVisible());
}

// A vote is sent with its feature and the panel says it counted, with the player's votes so far
// in the buttons' order.
TEST_F(MenuPanels, VoteButtonsSendTheirFeatureAndSayTheVoteCounted) {
    ASSERT_TRUE(press("Roadmap"));
    analytics->clear();
    ASSERT_TRUE(press("Vote 2"));
    ASSERT_EQ(analytics->events().size(), 1u);
    EXPECT_EQ(analytics->events()[0].params.at("Feature Voted"), "Country Wars");
    EXPECT_TRUE(menu().roadmapVisible());
    ASSERT_TRUE(press("Vote 2"));
    ASSERT_TRUE(press("Vote 3"));
    const Text* votes = t.scene().find("Votes")->getComponent<Text>();
    EXPECT_EQ(votes->text, "Vote counted: Planet Wars\nYour votes: 0 / 2 / 1");
    ASSERT_TRUE(press("Close"));
    EXPECT_FALSE(menu().roadmapVisible());
}

TEST_F(MenuPanels, ResetPlanetsAsksOnceBeforeForgetting) {
    menu().addAllowedPlanet(6);
    ASSERT_TRUE(press("Settings"));
    EXPECT_EQ(Ui::findButton(t.scene(), "Confirm"), nullptr);
    ASSERT_TRUE(press("Reset planets"));
    ASSERT_TRUE(press("Cancel"));
    EXPECT_EQ(storedText(), "[2,6]");
    ASSERT_TRUE(press("Reset planets"));
    ASSERT_TRUE(press("Confirm"));
    EXPECT_FALSE(storedText().has_value());
    EXPECT_EQ(Ui::findButton(t.scene(), "Confirm"), nullptr);
    // Escape first takes back an open question, then the panel.
    ASSERT_TRUE(press("Reset planets"));
    escape();
    EXPECT_TRUE(menu().settingsVisible());
    EXPECT_EQ(Ui::findButton(t.scene(), "Confirm"), nullptr);
}

TEST_F(MenuPanels, ComfortTogglesAreStored) {
    ASSERT_TRUE(press("Settings"));
    ASSERT_TRUE(press("Family mode"));
    ASSERT_TRUE(press("Reduced flashes"));
    EXPECT_EQ(store->get(ComfortSettings::kFamilyModeKey), "1");
    EXPECT_EQ(store->get(ComfortSettings::kReducedFlashesKey), "1");
    t.step();
    EXPECT_NE(Ui::findText(t.scene(), "Family mode: on"), nullptr);
    ASSERT_TRUE(press("Family mode"));
    EXPECT_EQ(store->get(ComfortSettings::kFamilyModeKey), "0");
}

TEST_F(MenuPanels, VolumeSlidersApplyLiveAndAreStoredWhenThePanelCloses) {
    ASSERT_TRUE(press("Settings"));
    t.step();
    auto* master = t.scene().find("Master volume")->getComponent<Slider>();
    ASSERT_NE(master, nullptr);
    EXPECT_FLOAT_EQ(master->value(), Audio::backend().settings().masterVolume * 100.0f);
    master->setValue(40.0f);
    EXPECT_FLOAT_EQ(Audio::backend().settings().masterVolume, 0.4f);
    EXPECT_FALSE(store->has(AudioSettings::kMasterVolumeKey));
    ASSERT_TRUE(press("Close"));
    t.step();
    EXPECT_EQ(store->get(AudioSettings::kMasterVolumeKey), "0.4");
    Audio::applySettings(AudioSettings{}, nullptr);
}

TEST_F(MenuPanels, UiScaleChangesTheMenuCanvasWithinItsLimits) {
    struct Case {
        int w, h, percent;
        float scale;
    };
    // Shorter side / 720 times the player's scale, capped so the tallest panel fits, and never
    // under 0.6 (48-pixel controls, 13-pixel labels).
    const Case cases[] = {{1280, 720, 100, 1.0f}, {1280, 720, 150, 1.0f},  {1280, 720, 80, 0.8f},
                          {360, 640, 100, 0.6f},  {720, 1280, 150, 1.44f}, {3840, 2160, 100, 3.0f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(MenuCanvasScaler::scaleFor(c.w, c.h, c.percent), c.scale, 1e-4f)
            << c.w << "x" << c.h << " at " << c.percent;
    }
    store->set(ComfortSettings::kUiScaleKey, "80");
    t.step();
    EXPECT_FLOAT_EQ(t.scene().find("MenuCanvas")->getComponent<Canvas>()->scaleFactor(), 0.8f);
}

}  // namespace
}  // namespace orbiclast
