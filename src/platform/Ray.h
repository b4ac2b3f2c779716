#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace orbiclast {

// A half-line in world space. `direction` is unit length when made by a camera; code that
// builds its own rays may pass any non-zero direction.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace orbiclast
