#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"

namespace orbiclast {

// Orbit and zoom of the camera pivot.
class SCameraControl : public Component {
public:
    void setCameraPosition(const glm::vec3& newPosition, float newMax, float newMin);
    float minSize = -7.0f;
    float maxSize = -2.0f;
    float newSize = 0.0f;
};

}  // namespace orbiclast
