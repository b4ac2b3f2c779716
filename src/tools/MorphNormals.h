#pragma once

#include <glm/ext/vector_double3.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/Mesh.h"

namespace orbiclast {

// The vertex normals of a mesh whose positions blend two shapes over the same triangles,
// p = a + t (b - a) with one t for every vertex, without a pass over the triangles per blend.
//
// The area-weighted face normal is the cross product of two edges, bilinear in the positions,
// so each vertex's unnormalised sum (what Mesh::recalculateNormals adds up) is
// n0 + t n1 + t^2 n2; the three sums are made once, from `from` (its positions and triangles,
// every set) and the targets `to` (a vertex beyond `to` stays where `from` has it). `write`
// then matches recalculateNormals of the blended positions up to float rounding: unit
// normals, zero where the sum vanishes.
class MorphNormals {
public:
    MorphNormals() = default;
    MorphNormals(const Mesh& from, const std::vector<glm::vec3>& to);

    // One normal per vertex of `from` into `out` (resized to fit).
    void write(float t, std::vector<glm::vec3>& out) const;
    size_t vertexCount() const { return terms_.size(); }

private:
    struct Terms {
        glm::vec3 n0{0.0f};
        glm::vec3 n1{0.0f};
        glm::vec3 n2{0.0f};
    };
    struct Sums {
        glm::dvec3 n0{0.0};
        glm::dvec3 n1{0.0};
        glm::dvec3 n2{0.0};
    };
    static void addFaces(const std::vector<int32_t>& tris, const std::vector<glm::vec3>& a,
                         const std::vector<glm::dvec3>& d, std::vector<Sums>& sums);

    std::vector<Terms> terms_;
};

}  // namespace orbiclast
