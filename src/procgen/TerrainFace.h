#pragma once

#include <glm/vec3.hpp>

#include "platform/Mesh.h"

namespace orbiclast {

// One face of a cube sphere: an n x n grid on the cube face of `localUp`, projected onto the
// unit sphere.
//
// Vertex (x, y) sits at index x + y n, at the normalised point localUp + (x / (n-1) - 0.5) 2 axisA
// + (y / (n-1) - 0.5) 2 axisB. Vertices whose projected x lies strictly inside (-0.1, 0.1) take
// a random radius from [0.99, 1] drawn from the engine's shared generator (in vertex order);
// all others lie on the unit sphere. Each grid square gives two triangles wound so that
// (b - a) x (c - a) points along `localUp`, out of the sphere. A resolution below 2 has no
// squares to span and is raised to 2.
class TerrainFace {
public:
    static constexpr float kBand = 0.1f;
    static constexpr float kBandMinRadius = 0.99f;

    TerrainFace() = default;
    TerrainFace(MeshRef mesh, int resolution, const glm::vec3& localUp);

    // Clears `mesh` and fills it with the face; normals are recomputed.
    void ConstructMesh();

    MeshRef mesh;
    int resolution = 0;
    glm::vec3 localUp{0.0f};
    glm::vec3 axisA{0.0f};
    glm::vec3 axisB{0.0f};
};

}  // namespace orbiclast
