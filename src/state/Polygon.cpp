/*
 * Tells whether a point lies within an outline by adding up signed angles.
 */
#include "state/Polygon.h"

#include <cmath>

namespace orbiclast {
namespace {

float angle(glm::vec2 a, glm::vec2 b, glm::vec2 c) {
    const float ax = a.x - b.x;
    const float ay = a.y - b.y;
    const float cx = c.x - b.x;
    const float cy = c.y - b.y;
    const float cross = ax * cy - ay * cx;
    const float dot = ax * cx + ay * cy;
    return static_cast<float>(std::atan2(static_cast<double>(cross), static_cast<double>(dot)));
}

}  // namespace

float Polygon::windingTotal(float X, float Y) const {
    const size_t n = points.size();
    if (n == 0) return 0.0f;
    const glm::vec2 q(X, Y);
    // The edge from the last point back to the first closes the ring.
    float total = angle(points[n - 1], q, points[0]);
    for (size_t i = 0; i + 1 < n; ++i) total += angle(points[i], q, points[i + 1]);
    return total;
}

bool Polygon::PointInPolygon(float X, float Y) const {
    // Inside, the total is near 6.28 in magnitude, outside near 0; 1 leaves room for rounding.
    return !points.empty() && std::fabs(windingTotal(X, Y)) > 1.0f;
}

}  // namespace orbiclast
