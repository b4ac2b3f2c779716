#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"

namespace orbiclast {

// Finding and repairing the triangles of a longitude/latitude-mapped sphere that straddle the
// u = 0 / 1 seam (they would otherwise stretch the whole texture across themselves).
class SphereUvMapHelper {
public:
    // u = (atan2(z, x) / pi + 1) / 2 clamped to [0, 1], v = 0.5 - asin(y) / pi, from the raw
    // position (not normalised). y beyond [-1, 1] is taken as the pole it passed (v 0 or 1).
    static glm::vec2 sphereUv(const glm::vec3& p);

    // Positions in the triangle index array (multiples of 3, ascending) of the triangles whose
    // corners differ in u by more than 0.5. A mesh whose texture coordinates do not cover every
    // vertex has none listed.
    static std::vector<int> DetectWrappedUVCoordinates(const Mesh& mesh);

    // For each listed triangle, every corner with u < 0.25 moves to a duplicate of its vertex
    // with u + 1; a source vertex gets at most one duplicate, shared by all listed triangles
    // that use it. Corners at u >= 0.25 stay, so a listed triangle with none below 0.25 is left
    // as it was. Duplicates get a position and a texture coordinate only. Sets vertices, then
    // triangles (as one set), then texture coordinates.
    static void FixWrappedUV(const std::vector<int>& wrapped, Mesh& sphereMesh);
};

// Gives its object's display mesh spherical texture coordinates with a repaired seam, from the
// source sphere `baseMesh` (a unit sphere about the origin), on request.
class SphereUvMapAdder : public Component {
public:
    MeshRef baseMesh;

    // Shows `baseMesh` (now with texture coordinates and the seam repaired) and logs
    // "uv changed". Nothing without a source mesh.
    void generateUV();
};

// Halves the u of its object's display mesh when it starts, so the texture's left half covers
// the whole mesh.
class UvWidener : public Component {
public:
    void start() override;
};

}  // namespace orbiclast
