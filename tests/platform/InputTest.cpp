#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/Input.h"
#include "platform/Log.h"

namespace orbiclast {
namespace {

struct Fire1Reading {
    bool down, held, up;
    bool operator==(const Fire1Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Fire1Reading& r) {
    return os << "{down " << r.down << ", held " << r.held << ", up " << r.up << "}";
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override { input.setScreenSize(800, 600); }

    Fire1Reading fire1() const {
        return {input.getButtonDown("Fire1"), input.getButton("Fire1"), input.getButtonUp("Fire1")};
    }
    Fire1Reading mouse0() const {
        return {input.getMouseButtonDown(0), input.getMouseButton(0), input.getMouseButtonUp(0)};
    }
    glm::vec2 pointer() const { return {input.mousePosition().x, input.mousePosition().y}; }

    static constexpr Fire1Reading kNone{false, false, false};
    static constexpr Fire1Reading kDown{true, true, false};
    static constexpr Fire1Reading kHeld{false, true, false};
    static constexpr Fire1Reading kUp{false, false, true};
    static constexpr Fire1Reading kTap{true, false, true};

    InputState input;
};

TEST_F(InputTest, MouseButtonZeroDrivesFire1ThroughAPress) {
    input.beginFrame();
    input.mouseButtonDown(0, 100, 100);
    EXPECT_EQ(fire1(), kDown);
    EXPECT_EQ(mouse0(), kDown);

    input.beginFrame();
    EXPECT_EQ(fire1(), kHeld);
    EXPECT_EQ(mouse0(), kHeld);

    input.beginFrame();
    input.mouseButtonUp(0, 100, 100);
    EXPECT_EQ(fire1(), kUp);
    EXPECT_EQ(mouse0(), kUp);

    input.beginFrame();
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(mouse0(), kNone);
}

TEST_F(InputTest, OtherMouseButtonsAreSeparateFromFire1) {
    input.mouseButtonDown(1, 10, 10);
    EXPECT_EQ(fire1(), kNone);
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_FALSE(input.getMouseButton(0));
    EXPECT_FALSE(input.getMouseButton(InputState::kMouseButtonCount));
    EXPECT_FALSE(input.getMouseButton(-1));
}

TEST_F(InputTest, PositionsAreConvertedToBottomLeftOrigin) {
    input.mouseMove(100, 50);
    EXPECT_EQ(input.mousePosition(), glm::vec3(100, 550, 0));
    input.mouseMove(0, 600);
    EXPECT_EQ(input.mousePosition(), glm::vec3(0, 0, 0));

    input.touchBegin(3, 20, 100);
    EXPECT_EQ(input.getTouch(0).position, glm::vec2(20, 500));
    EXPECT_EQ(pointer(), glm::vec2(20, 500));

    // Moving down the window is a negative movement with the origin at the bottom.
    input.beginFrame();
    input.touchMove(3, 25, 130);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(5, -30));
}

TEST_F(InputTest, ScreenSizeIgnoresNonPositiveValues) {
    EXPECT_EQ(input.screenWidth(), 800);
    input.setScreenSize(0, 100);
    input.setScreenSize(100, -1);
    EXPECT_EQ(input.screenWidth(), 800);
    EXPECT_EQ(input.screenHeight(), 600);
}

TEST_F(InputTest, BeginFrameClearsScrollKeysAndEdges) {
    input.scroll(1);
    input.scroll(0.5f);
    input.keyDown(Key::F11);
    input.keyDown(Key::Num2);
    input.keyUp(Key::Num2);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 1.5f);
    EXPECT_TRUE(input.getKeyDown(Key::F11));
    EXPECT_TRUE(input.getKey(Key::F11));
    EXPECT_TRUE(input.getKeyDown(Key::Num2));
    EXPECT_TRUE(input.getKeyUp(Key::Num2));
    EXPECT_FALSE(input.getKey(Key::Num2));

    input.beginFrame();
    EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FALSE(input.getKeyDown(Key::F11));
    EXPECT_TRUE(input.getKey(Key::F11));
    EXPECT_FALSE(input.getKeyDown(Key::Num2));
    EXPECT_FALSE(input.getKeyUp(Key::Num2));
}

TEST_F(InputTest, RepeatedDownsAndStrayUpsAreIgnored) {
    input.keyDown(Key::A);
    input.beginFrame();
    input.keyDown(Key::A);  // key repeat
    EXPECT_FALSE(input.getKeyDown(Key::A));
    input.keyUp(Key::B);  // pressed before the window had focus
    EXPECT_FALSE(input.getKeyUp(Key::B));

    input.mouseButtonUp(0, 5, 5);  // press began outside the window
    EXPECT_EQ(fire1(), kNone);
    input.mouseButtonDown(0, 5, 5);
    input.beginFrame();
    input.mouseButtonDown(0, 5, 5);
    EXPECT_EQ(fire1(), kHeld);
}

TEST_F(InputTest, FirstTouchDrivesFire1AndPointerThroughItsPhases) {
    input.beginFrame();
    input.touchBegin(7, 100, 100);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 7);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(fire1(), kDown);
    EXPECT_EQ(mouse0(), kNone);  // a finger is not the mouse
    EXPECT_EQ(pointer(), glm::vec2(100, 500));

    input.beginFrame();
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(fire1(), kHeld);

    input.beginFrame();
    input.touchMove(7, 110, 100);
    input.touchMove(7, 130, 90);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(30, 10));
    EXPECT_EQ(pointer(), glm::vec2(130, 510));

    input.beginFrame();
    input.touchMove(7, 130, 90);  // no change of position is no movement
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(0, 0));

    input.beginFrame();
    input.touchEnd(7, 140, 90);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(10, 0));
    EXPECT_EQ(fire1(), kUp);

    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(input.getTouch(0).fingerId, -1);
}

TEST_F(InputTest, TouchKeepsBeganInItsFirstFrameEvenWhenItMoves) {
    input.touchBegin(1, 10, 10);
    input.touchMove(1, 20, 10);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.getTouch(0).deltaPosition, glm::vec2(10, 0));
}

TEST_F(InputTest, SecondFingerNeverDrivesFire1OrThePointer) {
    input.beginFrame();
    input.touchBegin(1, 100, 100);
    input.beginFrame();
    input.touchBegin(2, 300, 300);
    EXPECT_EQ(fire1(), kHeld);  // no second down
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(1).fingerId, 2);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
    EXPECT_EQ(pointer(), glm::vec2(100, 500));

    input.beginFrame();
    input.touchMove(2, 350, 300);
    EXPECT_EQ(pointer(), glm::vec2(100, 500));

    input.beginFrame();
    input.touchEnd(1, 100, 100);
    EXPECT_EQ(fire1(), kUp);

    // Finger 2 is now the only touch, but lifting one finger of a pinch must not fire.
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 2);
    EXPECT_EQ(fire1(), kNone);
    input.touchEnd(2, 350, 300);
    EXPECT_EQ(fire1(), kNone);

    input.beginFrame();
    input.touchBegin(3, 50, 50);
    EXPECT_EQ(fire1(), kDown);
}

TEST_F(InputTest, PressThatBeginsAndEndsInOneFrameShowsDownAndUp) {
    input.beginFrame();
    input.touchBegin(4, 10, 10);
    input.touchEnd(4, 10, 10);
    EXPECT_EQ(fire1(), kTap);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);

    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(fire1(), kNone);

    input.mouseButtonDown(0, 10, 10);
    input.mouseButtonUp(0, 10, 10);
    EXPECT_EQ(fire1(), kTap);
    EXPECT_EQ(mouse0(), kTap);
}

TEST_F(InputTest, FingerCanLiftAndLandAgainWithinOneFrame) {
    input.touchBegin(1, 10, 10);
    input.beginFrame();
    input.touchEnd(1, 10, 10);
    input.touchBegin(1, 50, 50);
    EXPECT_EQ(fire1(), (Fire1Reading{true, true, true}));
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);

    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).position, glm::vec2(50, 550));
}

TEST_F(InputTest, UnknownFingersAndRepeatedBeginsDoNotCorruptTheList) {
    input.touchMove(9, 10, 10);
    input.touchEnd(9, 10, 10);
    input.touchCancel(9);
    EXPECT_EQ(input.touchCount(), 0);

    input.touchBegin(1, 10, 10);
    input.beginFrame();
    input.touchBegin(1, 20, 10);  // its end was lost: the finger is still down, now here
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(fire1(), kHeld);
}

TEST_F(InputTest, CancelledTouchReleasesFire1) {
    input.touchBegin(1, 10, 10);
    input.beginFrame();
    input.touchCancel(1);
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(fire1(), kUp);
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, ReleaseOutsideTheWindowKeepsItsPosition) {
    input.mouseButtonDown(0, 400, 300);
    input.beginFrame();
    input.mouseMove(-50, 700);
    input.mouseButtonUp(0, -50, 700);
    EXPECT_EQ(fire1(), kUp);
    EXPECT_EQ(input.mousePosition(), glm::vec3(-50, -100, 0));
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    input.mouseButtonDown(0, 10, 10);
    input.keyDown(Key::Space);
    input.touchBegin(1, 10, 10);
    input.touchBegin(2, 20, 20);
    input.beginFrame();
    input.releaseAll();
    EXPECT_EQ(fire1(), kUp);
    EXPECT_EQ(mouse0(), kUp);
    EXPECT_TRUE(input.getKeyUp(Key::Space));
    EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Canceled);
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(fire1(), kNone);
}

TEST_F(InputTest, NonFinitePositionsAreIgnoredButThePressCounts) {
    input.mouseMove(10, 10);
    input.mouseButtonDown(0, std::nanf(""), 5);
    EXPECT_EQ(fire1(), kDown);
    EXPECT_EQ(pointer(), glm::vec2(10, 590));
    input.scroll(std::numeric_limits<float>::infinity());
    EXPECT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST_F(InputTest, UiClaimHidesMousePressUntilReleased) {
    input.beginFrame();
    input.mouseButtonDown(0, 50, 50);
    EXPECT_TRUE(input.claimPointerForUi());
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(mouse0(), kNone);
    const PointerState raw = input.pointer();
    EXPECT_TRUE(raw.down);
    EXPECT_TRUE(raw.claimed);
    EXPECT_EQ(raw.position, glm::vec2(50, 550));
    EXPECT_EQ(pointer(), glm::vec2(50, 550));  // the position stays visible

    input.beginFrame();
    EXPECT_EQ(fire1(), kNone);
    EXPECT_TRUE(input.pointer().held);

    input.beginFrame();
    input.mouseButtonUp(0, 50, 50);
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(mouse0(), kNone);
    EXPECT_TRUE(input.pointer().up);
    EXPECT_TRUE(input.pointer().claimed);  // so the UI can complete its click

    input.beginFrame();
    input.mouseButtonDown(0, 60, 60);
    EXPECT_EQ(fire1(), kDown);
    EXPECT_FALSE(input.pointer().claimed);
}

TEST_F(InputTest, UiClaimHidesPrimaryTouchButNotOtherFingers) {
    input.beginFrame();
    input.touchBegin(1, 10, 10);
    ASSERT_TRUE(input.claimPointerForUi());
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_EQ(fire1(), kNone);

    input.beginFrame();
    input.touchBegin(2, 200, 200);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.getTouch(0).fingerId, 2);
    EXPECT_EQ(fire1(), kNone);

    input.beginFrame();
    input.touchEnd(1, 10, 10);
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(input.touchCount(), 1);
    input.touchEnd(2, 200, 200);

    input.beginFrame();
    input.touchBegin(3, 10, 10);
    EXPECT_EQ(fire1(), kDown);
    EXPECT_EQ(input.touchCount(), 1);
}

TEST_F(InputTest, UiClaimOfATapWithinOneFrameHidesBothEdges) {
    input.touchBegin(1, 10, 10);
    input.touchEnd(1, 10, 10);
    input.mouseButtonDown(0, 10, 10);
    input.mouseButtonUp(0, 10, 10);
    EXPECT_TRUE(input.claimPointerForUi());
    EXPECT_EQ(fire1(), kNone);
    EXPECT_EQ(mouse0(), kNone);
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, UiClaimWithoutAPressClaimsNothing) {
    input.mouseButtonDown(0, 10, 10);
    input.beginFrame();
    input.mouseButtonUp(0, 10, 10);
    EXPECT_FALSE(input.claimPointerForUi());
    EXPECT_EQ(fire1(), kUp);
    input.beginFrame();
    input.mouseButtonDown(0, 10, 10);
    EXPECT_EQ(fire1(), kDown);
}

TEST_F(InputTest, UnknownNamesReadAsIdleAndAreLoggedOnce) {
    Log::clearLines();
    EXPECT_FALSE(input.getButtonDown("Jump"));
    EXPECT_FALSE(input.getButton("Jump"));
    EXPECT_EQ(input.getAxis("Horizontal"), 0.0f);
    int jumpLines = 0;
    for (const std::string& line : Log::lines()) {
        if (line.find("\"Jump\"") != std::string::npos) ++jumpLines;
    }
    EXPECT_EQ(jumpLines, 1);
    EXPECT_TRUE(Log::contains("\"Horizontal\""));
}

TEST(KeyNames, RoundTripAndIgnoreCase) {
    for (int i = 1; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        EXPECT_EQ(keyFromName(keyName(key)), key) << keyName(key);
    }
    EXPECT_EQ(keyFromName("f11"), Key::F11);
    EXPECT_EQ(keyFromName("ESCAPE"), Key::Escape);
    EXPECT_EQ(keyFromName("0"), Key::Num0);
    EXPECT_EQ(keyFromName("Unknown"), Key::Unknown);
    EXPECT_EQ(keyFromName("F13"), Key::Unknown);
    EXPECT_EQ(keyFromName(""), Key::Unknown);
}

TEST(InputFacade, ReadsTheInstalledStateAndFallsBackToTheDefault) {
    Input::setCurrent(nullptr);
    InputState& fallback = Input::current();
    const int width = fallback.screenWidth(), height = fallback.screenHeight();
    fallback.setScreenSize(200, 100);

    InputState mine;
    mine.setScreenSize(320, 240);
    mine.mouseButtonDown(0, 1, 1);
    Input::setCurrent(&mine);
    EXPECT_EQ(&Input::current(), &mine);
    EXPECT_TRUE(Input::getButtonDown("Fire1"));
    EXPECT_EQ(Input::screenHeight(), 240);
    EXPECT_TRUE(Input::claimPointerForUi());
    EXPECT_FALSE(Input::getButtonDown("Fire1"));

    // Uninstalling brings back the one default state, as it was left, not a fresh one.
    Input::setCurrent(nullptr);
    EXPECT_EQ(&Input::current(), &fallback);
    EXPECT_EQ(Input::screenHeight(), 100);
    EXPECT_FALSE(Input::getButtonDown("Fire1"));
    fallback.setScreenSize(width, height);
}

// A backend feeds each event both to the game's input and to its ledger of open presses, then
// reports what the ledger ends as the missing events. Whatever release went missing, the held
// press must end for the game, once, and a press the devices still hold must go on.
TEST(PressLedger, PressesWhoseReleaseNeverCameStillEndForTheGame) {
    enum class Ev { Down, Up, Move, TouchDown, TouchMove, TouchUp, FocusLost };
    struct Event {
        Ev kind;
        int id;  // button or finger
        glm::vec2 at;
    };
    struct Case {
        const char* what;
        std::vector<Event> events;
        uint32_t heldButtons;
        std::vector<int64_t> heldFingers;
        std::vector<PressLedger::Ended> ends;
        bool fire1HeldAfter;
    };
    const glm::vec2 a(100, 200), b(-40, 260), c(300, 50);
    const std::vector<Case> cases = {
        {"button let go outside the window",
         {{Ev::Down, 0, a}, {Ev::Move, 0, b}},
         0,
         {},
         {{true, 0, -1, b}},
         false},
        {"button still held outside the window",
         {{Ev::Down, 0, a}, {Ev::Move, 0, b}},
         1u,
         {},
         {},
         true},
        {"button released normally", {{Ev::Down, 0, a}, {Ev::Up, 0, b}}, 0, {}, {}, false},
        {"of two buttons only the lost one ends",
         {{Ev::Down, 0, a}, {Ev::Down, 1, a}},
         1u << 1,
         {},
         {{true, 0, -1, a}},
         false},
        {"finger gone from its device",
         {{Ev::TouchDown, 7, a}, {Ev::TouchMove, 7, c}},
         0,
         {},
         {{false, -1, 7, c}},
         false},
        {"finger still on the screen", {{Ev::TouchDown, 7, a}}, 0, {7}, {}, true},
        {"finger lifted normally", {{Ev::TouchDown, 7, a}, {Ev::TouchUp, 7, c}}, 0, {}, {}, false},
        {"second finger lost while the first stays",
         {{Ev::TouchDown, 1, a}, {Ev::TouchDown, 2, c}},
         0,
         {1},
         {{false, -1, 2, c}},
         true},
        {"focus lost: everything was released already",
         {{Ev::Down, 0, a}, {Ev::TouchDown, 3, c}, {Ev::FocusLost, 0, a}},
         0,
         {},
         {},
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        InputState input;
        input.setScreenSize(800, 600);
        PressLedger ledger;
        for (const Event& e : k.events) {
            switch (e.kind) {
                case Ev::Down:
                case Ev::Up:
                    input.beginFrame();
                    if (e.kind == Ev::Down) {
                        input.mouseButtonDown(e.id, e.at.x, e.at.y);
                    } else {
                        input.mouseButtonUp(e.id, e.at.x, e.at.y);
                    }
                    ledger.mouseButton(e.id, e.kind == Ev::Down, e.at);
                    break;
                case Ev::Move:
                    input.mouseMove(e.at.x, e.at.y);
                    ledger.mouseMove(e.at);
                    break;
                case Ev::TouchDown:
                    input.beginFrame();
                    input.touchBegin(e.id, e.at.x, e.at.y);
                    ledger.touch(e.id, true, e.at);
                    break;
                case Ev::TouchMove:
                    input.touchMove(e.id, e.at.x, e.at.y);
                    ledger.touch(e.id, true, e.at);
                    break;
                case Ev::TouchUp:
                    input.touchEnd(e.id, e.at.x, e.at.y);
                    ledger.touch(e.id, false, e.at);
                    break;
                case Ev::FocusLost:
                    input.releaseAll();
                    ledger.clear();
                    break;
            }
        }
        input.beginFrame();
        const auto ends = ledger.settle(k.heldButtons, k.heldFingers);
        ASSERT_EQ(ends.size(), k.ends.size());
        for (size_t i = 0; i < ends.size(); ++i) {
            EXPECT_EQ(ends[i].isMouse, k.ends[i].isMouse);
            EXPECT_EQ(ends[i].button, k.ends[i].button);
            EXPECT_EQ(ends[i].fingerId, k.ends[i].fingerId);
            EXPECT_EQ(ends[i].position, k.ends[i].position);
            if (ends[i].isMouse) {
                input.mouseButtonUp(ends[i].button, ends[i].position.x, ends[i].position.y);
            } else {
                input.touchCancel(ends[i].fingerId);
            }
        }
        EXPECT_EQ(input.getButton("Fire1"), k.fire1HeldAfter);
        EXPECT_TRUE(ledger.settle(k.heldButtons, k.heldFingers).empty()) << "ended only once";
        input.beginFrame();
        EXPECT_EQ(input.getButton("Fire1"), k.fire1HeldAfter);
    }
}

}  // namespace
}  // namespace orbiclast
