// A two-finger tap on a touch screen undoes: the gesture itself, then through the game scene.

#include <gtest/gtest.h>

#include <random>

#include "session/HistoryInput.h"
#include "session/StrikeSession.h"
#include "support/ScriptedInput.h"

namespace orbiclast {
namespace {

constexpr float kDt = 1.0f / 60.0f;

struct Gesture {
    const char* name;
    int fingers;
    int secondAt;    // frame the second finger comes down
    int liftAt;      // frame the last finger lifts
    float travel;    // how far each finger slides midway
    bool cancelled;  // the system takes the touches instead of a lift
    bool tap;
};

// Feeds the frames of `g` and tells whether any of them completed a tap.
bool play(TwoFingerTap& r, const Gesture& g) {
    bool tapped = false;
    for (int frame = 0; frame <= g.liftAt; ++frame) {
        std::vector<Touch> touches;
        for (int f = 0; f < g.fingers; ++f) {
            const int down = f == 0 ? 0 : g.secondAt;
            if (frame < down) continue;
            Touch t;
            t.fingerId = f + 1;
            t.position = glm::vec2(300.0f + 80.0f * static_cast<float>(f), 300.0f);
            if (frame >= g.liftAt / 2) t.position.x += g.travel;
            t.phase = frame == g.liftAt
                          ? (g.cancelled ? TouchPhase::Canceled : TouchPhase::Ended)
                          : (frame == down ? TouchPhase::Began : TouchPhase::Stationary);
            touches.push_back(t);
        }
        tapped = r.feed(touches, kDt) || tapped;
    }
    return tapped;
}

TEST(TwoFingerTap, OnlyAQuickStillTapOfTwoFingersCounts) {
    const Gesture cases[] = {
        {"quick tap", 2, 1, 8, 0.0f, false, true},
        {"both in one frame", 2, 0, 0, 0.0f, false, true},
        {"small wobble", 2, 2, 10, 10.0f, false, true},
        {"held too long", 2, 1, 30, 0.0f, false, false},
        {"slid", 2, 1, 8, 40.0f, false, false},
        {"one finger", 1, 0, 8, 0.0f, false, false},
        {"three fingers", 3, 1, 8, 0.0f, false, false},
        {"cancelled", 2, 1, 8, 0.0f, true, false},
    };
    TwoFingerTap r;  // one recogniser throughout: a spoiled gesture must not spoil the next
    for (const Gesture& g : cases) {
        EXPECT_EQ(play(r, g), g.tap) << g.name;
        EXPECT_FALSE(r.active()) << g.name;
    }
}

class TwoFingerUndo : public test::StrikeSession {};

TEST_F(TwoFingerUndo, ATapUndoesTheLastActionAndASlowOneDoesNot) {
    std::mt19937 rng(7);
    const std::vector<test::PlanetState> states = session(rng, 3);
    tools().selectTool("LASER");
    test::ScriptedInput touch(t.engine());
    // Off the planet, left of it, clear of the controls.
    const glm::vec2 a{60.0f, 360.0f}, b{120.0f, 380.0f};
    struct Case {
        int hold;  // frames between the touches and the lift
        size_t position;
    };
    const Case cases[] = {{4, 2}, {40, 2}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("held " + std::to_string(c.hold) + " frames");
        touch.touchBegin(1, a);
        touch.touchBegin(2, b);
        t.step();
        for (int i = 0; i < c.hold; ++i) t.step();
        touch.touchEnd(1, a);
        touch.touchEnd(2, b);
        t.step();
        t.step();
        EXPECT_EQ(history().position(), c.position);
        expectState(states[c.position], "after the touches");
    }
}

}  // namespace
}  // namespace orbiclast
