// The "History" panel of the game scene: its slider rewinds through the real history, Play runs
// the actions forward at their recorded pace, and the panel's state is in the state dump.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>

#include "platform/ui/Slider.h"
#include "platform/ui/Ui.h"
#include "scenes/StateDump.h"
#include "session/StrikeHistory.h"
#include "session/StrikeSession.h"

namespace orbiclast {
namespace {

using test::PlanetState;

class HistoryPanelTest : public test::StrikeSession {
protected:
    nlohmann::json panelDump() {
        return nlohmann::json::parse(dumpGameState(t.scene()))["history"]["panel"];
    }
    // The panel opens from its button in the settings panel, which it then replaces.
    void openPanel() {
        ASSERT_TRUE(Ui::pressButton(t.scene(), "Settings"));
        t.step();
        ASSERT_TRUE(Ui::pressButton(t.scene(), "History"));
        t.step();
        EXPECT_EQ(Ui::findButton(t.scene(), "Export"), nullptr) << "settings stayed open";
    }
    Slider& slider() { return *t.scene().find("History slider", true)->getComponent<Slider>(); }

    // A screen x over the slider that stands for `actions` (the slider maps x to a value).
    float xFor(size_t actions) {
        const UiRect r = Ui::screenRect(slider().gameObject());
        for (float x = r.min.x; x <= r.max.x; x += 1.0f) {
            if (slider().valueAtScreenX(x, r, 1.0f) == static_cast<float>(actions)) return x;
        }
        ADD_FAILURE() << "no place on the slider for " << actions;
        return r.min.x;
    }
    // The pointer as the UI step sees it, then a frame.
    void pointer(float x, bool down, bool held, bool up) {
        UiPointer p;
        p.position = {x, Ui::screenRect(slider().gameObject()).center().y};
        p.down = down;
        p.held = held;
        p.up = up;
        Ui::handlePointer(t.scene(), p);
        t.step();
    }
};

TEST_F(HistoryPanelTest, DraggingTheSliderShowsTheStateAfterEachEarlierAction) {
    std::mt19937 rng(11);
    const std::vector<PlanetState> states = session(rng, 4);
    EXPECT_EQ(panelDump()["open"], false);
    openPanel();
    EXPECT_EQ(panelDump()["open"], true);
    EXPECT_EQ(panelDump()["slider"], 4);

    // One drag across the slider, back and forth: each place shows its own state.
    const size_t path[] = {4, 0, 2, 1, 3, 0, 4, 2};
    pointer(xFor(path[0]), true, true, false);
    for (size_t k : path) {
        SCOPED_TRACE("at " + std::to_string(k));
        pointer(xFor(k), false, true, false);
        EXPECT_EQ(history().position(), k);
        EXPECT_EQ(panelDump()["slider"], static_cast<int>(k));
        expectState(states[k], "dragged");
    }
    pointer(xFor(2), false, false, true);
    // Rewinding keeps what could be redone: the history still holds every action.
    EXPECT_EQ(history().actions(), 4u);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Redo"));
    t.step();
    EXPECT_EQ(panelDump()["slider"], 3) << "the slider follows the history";
}

TEST_F(HistoryPanelTest, PlayRunsTheActionsForwardAtTheirPaceAndStopsAtTheEnd) {
    std::mt19937 rng(5);
    const std::vector<PlanetState> states = session(rng, 3);
    const StrikeHistory& h = history();
    ASSERT_GT(h.gapBefore(1), 2.0f / 60.0f) << "actions took frames to make";
    openPanel();
    slider().setValue(0.0f);
    expectState(states[0], "rewound");
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Play"));
    EXPECT_EQ(panelDump()["playing"], true);
    // Each action follows the one before after the time the player took between them.
    int frames = 0;
    size_t seen = h.position();
    std::vector<int> framesAt(4, -1);
    while (h.position() < 3 && frames < 2000) {
        t.step();
        ++frames;
        if (h.position() != seen) {
            seen = h.position();
            framesAt[seen] = frames;
            expectState(states[seen], "played to " + std::to_string(seen));
        }
    }
    ASSERT_EQ(h.position(), 3u);
    for (size_t k = 2; k <= 3; ++k) {
        const float gap = std::min(h.gapBefore(k - 1), 1.5f);
        EXPECT_NEAR(static_cast<float>(framesAt[k] - framesAt[k - 1]) / 60.0f, gap, 3.0f / 60.0f)
            << "action " << k;
    }
    t.step();
    EXPECT_EQ(panelDump()["playing"], false);
    EXPECT_EQ(h.position(), 3u);
}

TEST_F(HistoryPanelTest, CloseAndEscapeCloseThePanelAndStopPlaying) {
    std::mt19937 rng(2);
    session(rng, 2);
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Close", [this] { ASSERT_TRUE(Ui::pressButton(t.scene(), "Close")); }},
        {"Escape", [this] { frameWith([](InputState& s) { s.keyDown(Key::Escape); }); }},
        {"History again",
         [this] {
             ASSERT_TRUE(Ui::pressButton(t.scene(), "Settings"));
             t.step();
             ASSERT_TRUE(Ui::pressButton(t.scene(), "History"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        frameWith([](InputState& s) { s.keyUp(Key::Escape); });
        openPanel();
        slider().setValue(0.0f);
        ASSERT_TRUE(Ui::pressButton(t.scene(), "Play"));
        t.step();
        c.close();
        t.step();
        EXPECT_EQ(panelDump()["open"], false);
        EXPECT_EQ(panelDump()["playing"], false);
        const size_t at = history().position();
        for (int i = 0; i < 200; ++i) t.step();
        EXPECT_EQ(history().position(), at) << "a closed panel plays on";
        history().seek(history().actions());
    }
}

}  // namespace
}  // namespace orbiclast
