#pragma once

#include <array>
#include <glm/vec3.hpp>

namespace orbiclast {

// The marching-cubes lookup tables for one cell.
//
// Corners, as offsets in lattice steps along x, y, z: 0 (0,0,0), 1 (1,0,0), 2 (1,0,1),
// 3 (0,0,1), 4 (0,1,0), 5 (1,1,0), 6 (1,1,1), 7 (0,1,1): 0-3 the lower face, 4-7 the upper
// face, numbered the same way round. Edge e runs from corner cornerIndexAFromEdge[e] to corner
// cornerIndexBFromEdge[e]. A configuration index has bit c set when corner c is inside.
//
// `triangulation[config]` lists up to five triangles as triples of edge numbers and ends with
// -1; every triangle (a, b, c) is wound so that (b - a) x (c - a) points from the inside to the
// outside. Rows of configurations whose `edges` entry is 0 are empty.
class MarchTables {
public:
    static const std::array<int, 256> edges;
    static const std::array<std::array<int, 16>, 256> triangulation;
    static const std::array<int, 12> cornerIndexAFromEdge;
    static const std::array<int, 12> cornerIndexBFromEdge;

    static constexpr std::array<glm::ivec3, 8> kCornerOffsets = {
        glm::ivec3{0, 0, 0}, glm::ivec3{1, 0, 0}, glm::ivec3{1, 0, 1}, glm::ivec3{0, 0, 1},
        glm::ivec3{0, 1, 0}, glm::ivec3{1, 1, 0}, glm::ivec3{1, 1, 1}, glm::ivec3{0, 1, 1}};
};

}  // namespace orbiclast
