#pragma once

#include <glm/vec2.hpp>
#include <utility>
#include <vector>

namespace orbiclast {

// One outline part of a country as read from the outline document: x is the longitude and y
// the latitude, both in degrees. A country owns its polygons by value; nothing else keeps
// pointers into `points`, so the list may be edited freely while no lookup runs.
struct Polygon {
    std::vector<glm::vec2> points;

    Polygon() = default;
    explicit Polygon(std::vector<glm::vec2> ring) : points(std::move(ring)) {}

    // The winding-angle test in plain longitude-latitude degrees (no wrap at ±180): the signed
    // angles that each edge subtends at (X, Y) are summed in single precision, each angle an
    // atan2 of single-precision cross and dot products taken in double and narrowed; the
    // point is inside when the total exceeds 1 radian in magnitude. Either winding works; an
    // empty polygon contains nothing.
    bool PointInPolygon(float X, float Y) const;

    // The raw total of that test, for callers that cache it.
    float windingTotal(float X, float Y) const;
};

}  // namespace orbiclast
