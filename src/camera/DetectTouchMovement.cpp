#include "camera/DetectTouchMovement.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "platform/Input.h"

namespace orbiclast {

void DetectTouchMovement::Calculate() {
    pinchDistanceDelta = 0.0f;
    pinchDistance = 0.0f;
    dragDistance = glm::vec2(0.0f);

    const int count = Input::touchCount();
    if (count == 2) {
        const Touch a = Input::getTouch(0);
        const Touch b = Input::getTouch(1);
        if (a.phase != TouchPhase::Moved && b.phase != TouchPhase::Moved) return;
        pinchDistance = glm::distance(a.position, b.position);
        const float before =
            glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        pinchDistanceDelta = pinchDistance - before;
        if (std::abs(pinchDistanceDelta) > minPinchDistance) {
            pinchDistanceDelta *= pinchRatio;
        } else {
            pinchDistanceDelta = 0.0f;
            pinchDistance = 0.0f;
        }
    } else if (count == 1) {
        const Touch t = Input::getTouch(0);
        if (t.phase == TouchPhase::Moved) dragDistance = t.deltaPosition;
    }
}

}  // namespace orbiclast
