#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Input.h"

namespace orbiclast {

// A replay script: input events by frame number, so that a session can be reproduced.
//
// The format is line based, UTF-8 or ASCII. '#' starts a comment that runs to the end of the
// line; blank lines are ignored. Every other line is one event:
//
//     <frame> press <x> <y>                  mouse button 0 (the pointer) goes down at x, y
//     <frame> move <x> <y>                   the mouse moves to x, y
//     <frame> release <x> <y>                mouse button 0 goes up at x, y
//     <frame> touch-begin <finger> <x> <y>   a finger lands
//     <frame> touch-move <finger> <x> <y>
//     <frame> touch-end <finger> <x> <y>     the finger lifts at x, y
//     <frame> touch-cancel <finger>          the system takes the finger away
//     <frame> scroll <amount>                wheel notches; positive is away from the player
//     <frame> key <name>                     a key is pressed and released within the frame
//     <frame> key Ctrl+Shift+<name>          the same with modifiers held around it
//     <frame> select <text>                  the game is asked to select the tool <text>
//     <frame> click <button>                 the UI button named or labelled <button> is pressed
//
// For example:
//
//     # tap the planet, then drag the view with one finger
//     10 press 640 360
//     12 release 640 360
//     30 touch-begin 1 400 300
//     31 touch-move 1 420 300
//     32 touch-end 1 440 300
//     40 scroll -1
//     50 key 2
//     60 click Scene Mode
//     70 select rocket
//
// - Frames count from 0 (the first frame the game runs) and never decrease from one event to
//   the next; events of one frame are fed in file order.
// - Frames are integers 0 to kMaxFrame. Fingers are integers 0 to kMaxFinger.
// - x and y are pixels with the origin at the top-left of the window, as a window reports
//   them; decimals are allowed. They may lie outside the window (down to -kMaxCoordinate) so
//   that a release outside it can be replayed. Scroll amounts are decimals of at most
//   kMaxScroll in size. NaN and infinities are rejected.
// - Key names are those of keyName(), in any case: 0-9, A-Z, F1-F12, Escape, Space, Enter,
//   Tab, Backspace, Left, Right, Up, Down, Ctrl, Shift. A key may carry the modifiers Ctrl and
//   Shift before it, joined by '+' ("Ctrl+Z", "ctrl+shift+z").
// - The text of select and click is the rest of the line (up to a '#'), spaces inside kept,
//   blanks around it dropped; it must not be empty. select passes any text on, so the game's
//   own rules for tool names apply. A click finds its button when it is fed (see apply), not
//   when the script is read: buttons come and go with the game.
// - The pointer and the fingers must be used in order: no press while pressed, no release
//   without a press, no touch-move/end/cancel of a finger that is not down, no touch-begin of
//   one that is. At most kMaxFingersDown fingers are down at once, as on a touch screen.
//
// Anything else is an error reported as "FILE:LINE: message", and nothing of the script is
// used.
struct ReplayScriptResult;

// What the select and click verbs act on; the app connects them to the running game. Either
// may be empty, which makes its verb fail when fed.
struct ReplayTargets {
    // Selects a tool by any text; false when there is nothing to select tools on.
    std::function<bool(const std::string&)> selectTool;
    // Presses the active button with this object name or label; false when there is none.
    std::function<bool(const std::string&)> pressButton;
};

class ReplayScript {
public:
    static constexpr std::int64_t kMaxFrame = 100'000'000;  // about 19 days at 60 frames/s
    static constexpr std::int64_t kMaxFinger = 1'000'000;
    static constexpr std::size_t kMaxFingersDown = 10;
    static constexpr double kMaxCoordinate = 100'000.0;
    static constexpr double kMaxScroll = 1'000.0;

    enum class Action {
        Press,
        Move,
        Release,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel,
        Scroll,
        Key,
        Select,
        Click
    };

    struct Event {
        std::int64_t frame = 0;
        Action action = Action::Move;
        std::int64_t finger = 0;  // touch actions
        float x = 0.0f;           // pointer and touch actions (top-left origin)
        float y = 0.0f;
        float amount = 0.0f;  // Scroll
        orbiclast::Key key = orbiclast::Key::Unknown;
        bool ctrl = false;  // Key: held around the key
        bool shift = false;
        std::string text;  // Select and Click
        int line = 0;      // where it was written, for messages
    };

    // `fileName` is used only in error messages.
    static ReplayScriptResult parse(std::string_view text, std::string_view fileName);
    // Reads and parses a file; a file that cannot be read is an error naming the path.
    static ReplayScriptResult load(const std::string& path);

    // Feeds every event due at or before `frame` that has not been fed yet, in order. Call it
    // once per frame after input.beginFrame() and the backend's own events. A select or click
    // that `targets` cannot carry out stops the feed there: the result is "FILE:LINE: message"
    // (empty when all went well) and the script counts as finished.
    std::string apply(std::int64_t frame, InputState& input, const ReplayTargets& targets = {});
    // Starts the script over from its first event.
    void rewind() { next_ = 0; }

    const std::vector<Event>& events() const { return events_; }
    // The frame of the last event, or -1 for a script without events.
    std::int64_t lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<Event> events_;
    size_t next_ = 0;
    std::string fileName_;
};

// Either a script or an error message; never both.
struct ReplayScriptResult {
    std::optional<ReplayScript> script;
    std::string error;
    explicit operator bool() const { return script.has_value(); }
};

}  // namespace orbiclast
