#pragma once

#include <glm/vec2.hpp>

namespace orbiclast {

// This frame's one-finger drag and two-finger pinch, in pixels, measured from the current
// touches by `Calculate()` (the camera control calls it once per frame while fingers are
// down). The values stay as the last call left them.
class DetectTouchMovement {
public:
    static constexpr float pinchRatio = 1.0f;
    // A pinch change of at most this size counts as none.
    static constexpr float minPinchDistance = 0.0f;

    // Change of the distance between two fingers this frame; positive when they part.
    static inline float pinchDistanceDelta = 0.0f;
    // Distance between the two fingers this frame (zero when no pinch was measured).
    static inline float pinchDistance = 0.0f;
    // Movement of a single finger this frame.
    static inline glm::vec2 dragDistance{0.0f};

    // Exactly two fingers, at least one of them moved: a pinch (no drag). Exactly one finger
    // that moved: a drag. Anything else: all three values zero.
    static void Calculate();
};

}  // namespace orbiclast
