#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "platform/Input.h"

namespace orbiclast {

class StrikeHistory;

// Two fingers that touch and lift within kSeconds, neither travelling more than kTravel pixels
// (a third finger, a cancel or a slow lift is no tap).
class TwoFingerTap {
public:
    static constexpr float kSeconds = 0.3f;
    static constexpr float kTravel = 24.0f;
    // One frame's touches and its length; true on the frame a tap completes.
    bool feed(const std::vector<Touch>& touches, float dt);
    // A gesture is under way (some finger of it is down).
    bool active() const { return active_; }

private:
    std::array<std::pair<int64_t, glm::vec2>, 2> fingers_{};
    int seen_ = 0;
    float elapsed_ = 0.0f;
    bool active_ = false;
    bool spoiled_ = false;
};

// The history's keys and gesture: Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo (a modifier
// pressed and let go within the frame, as a replayed chord has it, still counts). A two-finger
// tap undoes the last action, and with it a strike the tap's first finger made before the
// second came down.
class HistoryInput {
public:
    // Reads this frame's keys and touches and does what they ask of `history`.
    void update(StrikeHistory& history);

private:
    TwoFingerTap tap_;
    size_t positionAtTouch_ = 0;  // before the tap's first finger could strike
};

}  // namespace orbiclast
