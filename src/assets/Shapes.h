#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/Mesh.h"

namespace orbiclast {

// Small meshes the scene is built from. Faces wind clockwise seen from their front, as the
// renderer expects.
class Shapes {
public:
    // A UV sphere; `inward` turns the faces to the inside (a sky dome).
    static MeshRef sphere(float radius, int segments, int rings, bool inward = false);
    // A flat ring in the local xz-plane; u runs from the inner (0) to the outer edge (1).
    static MeshRef annulus(float inner, float outer, int segments);
    // A quad in the local xy-plane facing -z (towards a camera looking along +z).
    static MeshRef quad(glm::vec2 size);
    // A box of `size` about the origin, each face flat with its own normals.
    static MeshRef box(glm::vec3 size);
    // A pointed cylinder along +z, for the missile.
    static MeshRef rocket(float length, float radius, int segments);
};

}  // namespace orbiclast
