#pragma once

#include <glm/vec2.hpp>
#include <vector>

namespace orbiclast {

// Thinning of an outline ring: a point is dropped when it lies closer than 0.01 degrees in both
// longitude and latitude to ANY point kept before it (not only the previous one); kept points
// keep their order.
class RingThinning {
public:
    static constexpr float kTolerance = 0.01f;

    // Expected linear time: kept points are hashed into 0.01-degree cells and a point is
    // compared only with the kept points of the cells around it.
    static std::vector<glm::vec2> minify(const std::vector<glm::vec2>& ring);

    // The same rule as a walk over every kept point, quadratic; the reference for tests and
    // benchmarks.
    static std::vector<glm::vec2> minifyPlain(const std::vector<glm::vec2>& ring);

    // Appends `point` to `list` unless a point of `list` is within tolerance; true if appended.
    static bool addUnique(std::vector<glm::vec2>& list, glm::vec2 point);

    static bool near(glm::vec2 a, glm::vec2 b) {
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        return (dx < 0 ? -dx : dx) < kTolerance && (dy < 0 ? -dy : dy) < kTolerance;
    }
};

}  // namespace orbiclast
