#pragma once

#include <glm/vec2.hpp>
#include <vector>

namespace orbiclast {

// One outline part of a country as read from the outline document: x is the longitude and y
// the latitude, both in degrees. A country owns its polygons by value; nothing else keeps
// pointers into `points`, so the list may be edited freely while no lookup runs.
struct Polygon {
    std::vector<glm::vec2> points;
};

}  // namespace orbiclast
