#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

namespace orbiclast {

// A half line: `origin` and a unit `direction` (normalised on construction; a zero direction
// stays zero and hits nothing).
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    Ray(const glm::vec3& o, const glm::vec3& d) : origin(o), direction(normalised(d)) {}

    glm::vec3 getPoint(float distance) const { return origin + direction * distance; }

private:
    static glm::vec3 normalised(const glm::vec3& d) {
        const float len = glm::length(d);
        return len > 0.0f ? d / len : glm::vec3(0.0f);
    }
};

}  // namespace orbiclast
