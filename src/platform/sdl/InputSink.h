#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

namespace orbiclast {

// Receives the window's input events as they are polled, before the frame's updates. Positions
// are drawable pixels with the origin at the bottom left (Screen's units), already scaled on
// high-DPI screens. Mouse events that the system makes up from touches are not delivered: a
// finger arrives only as touch events, so one finger is one pointer. Every press delivered
// down is delivered ended: when the devices no longer hold a press whose release never came
// (a button let go outside the window, a touch device gone), the window sends the release (a
// finger: Canceled) itself after the events it read (see PressLedger).
class InputSink {
public:
    enum class TouchPhase { Began, Moved, Ended, Canceled };

    virtual ~InputSink() = default;
    // button: 0 left, 1 right, 2 middle, 3+ extra buttons.
    virtual void mouseButton(int /*button*/, bool /*down*/, const glm::vec2& /*position*/) {}
    virtual void mouseMove(const glm::vec2& /*position*/) {}
    // Wheel steps, positive away from the user.
    virtual void wheel(float /*delta*/) {}
    // Key names are SDL's in lower case ("escape", "f11", "a", "space", "left shift").
    virtual void key(const std::string& /*name*/, bool /*down*/) {}
    virtual void touch(int64_t /*finger*/, TouchPhase /*phase*/, const glm::vec2& /*position*/) {}
    // The drawable size changed (also sent once when the window opens).
    virtual void screenSize(int /*width*/, int /*height*/) {}
    // The window lost focus: held buttons and keys should be treated as released.
    virtual void focusLost() {}
};

}  // namespace orbiclast
