#include "session/HistoryInput.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/Time.h"
#include "session/StrikeHistory.h"

namespace orbiclast {
namespace {

// A modifier pressed and let go within the frame (a replayed chord) still counts.
bool held(Key key) {
    return Input::getKey(key) || Input::getKeyDown(key);
}

}  // namespace

bool TwoFingerTap::feed(const std::vector<Touch>& touches, float dt) {
    if (active_) elapsed_ += dt;
    if (!active_) seen_ = 0;  // fingers of an ended gesture are strangers to the next
    int down = 0;
    for (const Touch& t : touches) {
        auto* finger = std::find_if(fingers_.begin(), fingers_.begin() + seen_,
                                    [&t](const auto& f) { return f.first == t.fingerId; });
        if (finger == fingers_.begin() + seen_) {
            // A finger new to the gesture (one that began and lifted in this frame included).
            if (!active_) {
                active_ = true;
                spoiled_ = false;
                elapsed_ = 0.0f;
            }
            if (seen_ == 2) {
                spoiled_ = true;
                continue;
            }
            *finger = {t.fingerId, t.position};
            ++seen_;
        }
        if (glm::length(t.position - finger->second) > kTravel) spoiled_ = true;
        if (t.phase == TouchPhase::Canceled) spoiled_ = true;
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ++down;
    }
    if (elapsed_ > kSeconds) spoiled_ = true;
    if (!active_ || down > 0) return false;
    active_ = false;
    return !spoiled_ && seen_ == 2;
}

void HistoryInput::update(StrikeHistory& history) {
    std::vector<Touch> touches;
    for (int i = 0; i < Input::touchCount(); ++i) touches.push_back(Input::getTouch(i));
    if (!tap_.active()) positionAtTouch_ = history.position();
    if (tap_.feed(touches, Time::unscaledDeltaTime()) && positionAtTouch_ > 0) {
        // The first finger may have struck before the second came: that goes too.
        history.seek(positionAtTouch_ - 1);
    }
    if (!held(Key::Ctrl)) return;
    if (Input::getKeyDown(Key::Z)) {
        if (held(Key::Shift)) {
            history.redo();
        } else {
            history.undo();
        }
    } else if (Input::getKeyDown(Key::Y)) {
        history.redo();
    }
}

}  // namespace orbiclast
