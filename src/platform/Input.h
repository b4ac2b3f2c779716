#pragma once

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbiclast {

// Keys the game and its tools react to. Backends map their own key codes onto these; any other
// key is not reported.
// clang-format off
enum class Key : std::uint8_t {
    Unknown,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Escape, Space, Enter, Tab, Backspace, Left, Right, Up, Down,
    Ctrl, Shift,
    Count
};
// clang-format on

// "0".."9", "A".."Z", "F1".."F12", "Escape", "Space", "Enter", "Tab", "Backspace", "Left",
// "Right", "Up", "Down", "Ctrl", "Shift". keyFromName ignores case, takes the left and right
// modifier keys ("Left Ctrl", "Right Shift") as the one modifier, and answers Key::Unknown for
// anything else.
const char* keyName(Key key);
Key keyFromName(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// One finger as game code sees it in the current frame. Positions are pixels with the origin at
// the bottom-left of the screen.
struct Touch {
    std::int64_t fingerId = -1;
    TouchPhase phase = TouchPhase::Canceled;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
};

// The pointer before any UI claim is applied: what the UI itself reads to decide whether a press
// lands on one of its controls. The pointer is mouse button 0 or the primary touch.
struct PointerState {
    bool down = false;     // a press began this frame
    bool held = false;     // pressed after this frame's events
    bool up = false;       // a press ended this frame
    bool claimed = false;  // the current (or just released) press belongs to the UI
    glm::vec2 position{0.0f};
    float scroll = 0.0f;  // wheel notches this frame, whether or not the UI took them
};

// The engine's input state for one frame.
//
// A backend (SDL, a replay script, a test) owns the timeline: at each frame boundary it calls
// beginFrame(), then feeds the events that arrived since the previous frame, and only then do
// components run. Game code reads the state through the static Input facade below; queries
// never change state and are stable for the whole frame.
//
// Event positions are pixels with the origin at the TOP-left (as windows report them); they are
// converted to the bottom-left origin with the screen height at the time of the event. Positions
// outside the screen are kept as they are (a button released outside the window reports where).
// Non-finite positions are ignored; the state change of the event still applies.
//
// Rules:
// - "Fire1" is mouse button 0 or the primary touch: down if either went down this frame, up if
//   either went up, held if either is pressed after this frame's events. A press that begins
//   and ends within one frame is seen as down and up, not held.
// - The primary touch is a finger that begins while no other finger is on the screen. It drives
//   "Fire1" and the pointer position until it lifts; fingers that join later never do, even
//   when the primary lifts first (so lifting one finger of a pinch never fires a tool).
// - Touches are listed in the order they began. A finger that lifts (or is cancelled) stays in
//   the list for that frame with phase Ended (Canceled) and is gone at the next beginFrame().
//   A finger that begins and ends in one frame is listed once, as Ended. A touch keeps Began
//   for its first frame even if it also moved; later it is Moved in frames where its position
//   changed, Stationary otherwise.
// - The UI hides a press from the game with claimPointerForUi(): Fire1, mouse button 0 and the
//   primary touch then read as not pressed (no down, no held, no up; the touch is left out of
//   the touch list) until that press is released. The pointer position stays visible. The UI
//   must claim during the input stage, before components update, for the press to be hidden
//   from all of them.
// - Repeated downs of a held button or key and ups of a released one are ignored (key repeat,
//   presses that began outside the window). Events for unknown fingers are ignored; a second
//   begin of a finger already down counts as a move.
class InputState {
public:
    static constexpr int kMouseButtonCount = 5;  // 0 left, 1 right, 2 middle, 3 and 4 extra

    // ---- Backend side -------------------------------------------------------------------

    // Ends the previous frame: clears down/up flags, scroll and touch movement, drops touches
    // that ended, turns the rest Stationary and releases finished UI claims.
    void beginFrame();

    // Non-positive sizes are ignored. The default is 1280 x 720.
    void setScreenSize(int width, int height);

    void mouseButtonDown(int button, float x, float y);
    void mouseButtonUp(int button, float x, float y);
    void mouseMove(float x, float y);
    // Wheel notches this frame, accumulated; positive means away from the player.
    void scroll(float amount);

    void keyDown(Key key);
    void keyUp(Key key);

    void touchBegin(std::int64_t fingerId, float x, float y);
    void touchMove(std::int64_t fingerId, float x, float y);
    void touchEnd(std::int64_t fingerId, float x, float y);
    void touchCancel(std::int64_t fingerId);

    // The window lost focus: every held button and key goes up, every finger is cancelled.
    void releaseAll();

    // ---- UI side ------------------------------------------------------------------------

    PointerState pointer() const;
    // Claims the pointer press that is held or began this frame; false when there is none.
    bool claimPointerForUi();
    // The wheel of this frame belongs to the UI (it turned over a control or panel): the game
    // side reads the axis as 0 until the next beginFrame.
    void claimScrollForUi() { scrollClaimed_ = true; }

    // While captured (a full-screen screen such as an advertisement owns the input), the game
    // side below reads nothing at all: no buttons, keys, wheel or touches. The UI side
    // (pointer()) still works. Stays until released; beginFrame does not change it.
    void setCaptured(bool captured) { captured_ = captured; }
    bool captured() const { return captured_; }

    // ---- Game side (claims applied) ---------------------------------------------------

    // Buttons by name; only "Fire1" exists. Other names read false (logged once per name).
    bool getButtonDown(std::string_view name) const;
    bool getButton(std::string_view name) const;
    bool getButtonUp(std::string_view name) const;

    // Buttons outside 0..kMouseButtonCount-1 read false.
    bool getMouseButtonDown(int button) const;
    bool getMouseButton(int button) const;
    bool getMouseButtonUp(int button) const;

    // Pixels, origin bottom-left, z = 0.
    glm::vec3 mousePosition() const;

    // Axes by name; only "Mouse ScrollWheel" exists. Other names read 0 (logged once per name).
    float getAxis(std::string_view name) const;

    int touchCount() const;
    // Index into the visible touches; out of range gives a default Touch (fingerId -1).
    Touch getTouch(int index) const;

    bool getKeyDown(Key key) const;
    bool getKey(Key key) const;
    bool getKeyUp(Key key) const;

    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }

private:
    struct Button {
        bool held = false;
        bool down = false;
        bool up = false;
        bool claimed = false;
    };
    struct Finger {
        Touch touch;
        bool primary = false;
        bool claimed = false;
        bool beganThisFrame = false;
        bool active() const {
            return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
        }
    };
    struct Fire1 {
        bool down = false;
        bool held = false;
        bool up = false;
    };

    glm::vec2 toBottomLeft(float x, float y) const;
    void movePointer(float x, float y);
    Finger* activeFinger(std::int64_t fingerId);
    void moveFinger(Finger& finger, float x, float y);
    Fire1 fire1(bool includeClaimed) const;
    const Button* mouseButton(int button) const;
    bool knownName(std::string_view name, std::string_view expected, const char* kind,
                   const char* reads) const;

    int width_ = 1280;
    int height_ = 720;
    glm::vec2 pointer_{0.0f};
    float scroll_ = 0.0f;
    bool scrollClaimed_ = false;
    bool captured_ = false;
    std::array<Button, kMouseButtonCount> mouse_{};
    std::array<Button, static_cast<size_t>(Key::Count)> keys_{};
    std::vector<Finger> fingers_;
    mutable std::set<std::string, std::less<>> warnedNames_;
};

// The presses a backend has reported down and not yet up, so that it can still end those whose
// release never arrives: a button let go outside a window that did not hold the mouse, a
// finger whose touch device went away, a system that took the touch. After each batch of
// events the backend hands in what its devices hold now (`settle`); every open press they no
// longer hold is returned once, with the last position reported for it, for the backend to
// report as a release (a button) or a cancel (a finger) as if the event had come. After focus
// loss the receiver releases everything itself (InputState::releaseAll): `clear` forgets all.
class PressLedger {
public:
    struct Ended {
        bool isMouse = false;
        int button = -1;             // mouse button 0..
        std::int64_t fingerId = -1;  // finger
        glm::vec2 position{0.0f};
    };

    void mouseButton(int button, bool down, const glm::vec2& position);
    void mouseMove(const glm::vec2& position);
    // `down` for a begin or a move, false for an end or a cancel.
    void touch(std::int64_t fingerId, bool down, const glm::vec2& position);
    void clear();

    // `heldMouseButtons`: bit b set while mouse button b is down on the device.
    std::vector<Ended> settle(std::uint32_t heldMouseButtons,
                              const std::vector<std::int64_t>& heldFingers);
    bool empty() const { return mouse_ == 0 && fingers_.empty(); }

private:
    std::uint32_t mouse_ = 0;
    glm::vec2 pointer_{0.0f};
    std::vector<std::pair<std::int64_t, glm::vec2>> fingers_;
};

// Game-facing access to the current input state. Until a backend installs its own, a default
// state owned here is current, so reads never fail. Single-threaded: main thread only.
class Input {
public:
    // Installs `state` (not owned; it must outlive its installation). nullptr restores the
    // default state.
    static void setCurrent(InputState* state);
    static InputState& current();

    static bool getButtonDown(std::string_view name) { return current().getButtonDown(name); }
    static bool getButton(std::string_view name) { return current().getButton(name); }
    static bool getButtonUp(std::string_view name) { return current().getButtonUp(name); }
    static bool getMouseButtonDown(int button) { return current().getMouseButtonDown(button); }
    static bool getMouseButton(int button) { return current().getMouseButton(button); }
    static bool getMouseButtonUp(int button) { return current().getMouseButtonUp(button); }
    static glm::vec3 mousePosition() { return current().mousePosition(); }
    static float getAxis(std::string_view name) { return current().getAxis(name); }
    static int touchCount() { return current().touchCount(); }
    static Touch getTouch(int index) { return current().getTouch(index); }
    static bool getKeyDown(Key key) { return current().getKeyDown(key); }
    static bool getKey(Key key) { return current().getKey(key); }
    static bool getKeyUp(Key key) { return current().getKeyUp(key); }
    static int screenWidth() { return current().screenWidth(); }
    static int screenHeight() { return current().screenHeight(); }

    static PointerState pointer() { return current().pointer(); }
    static bool claimPointerForUi() { return current().claimPointerForUi(); }
};

}  // namespace orbiclast
