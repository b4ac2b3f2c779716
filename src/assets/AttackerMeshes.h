#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/Mesh.h"

namespace orbiclast {

// The attackers' meshes, made in code on first use and shared from then on.
namespace AttackerMeshes {

// A surface of revolution about the y axis: `profile` runs (radius, height) from the bottom
// pole to the top pole; closed when both ends have radius 0.
MeshRef lathe(const std::vector<glm::vec2>& profile, int segments);

// The alien saucer, 1 unit across, flat hull below a dome; its lights are placed by the tool.
const MeshRef& saucerHull();
const MeshRef& saucerDome();

// A closed skull centred on the origin, facing +z, fitting in the unit ball: cranium, eye
// sockets, nose cavity, cheekbones, teeth and jaw, meshed from a distance field by marching
// cubes with welded vertices, outward normals, spherical texture coordinates and tangents.
const MeshRef& skull();
// The skull's distance field (negative inside), for tests.
float skullDistance(const glm::vec3& p);

}  // namespace AttackerMeshes
}  // namespace orbiclast
