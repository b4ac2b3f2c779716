#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

namespace orbiclast {

// Which triangles use each vertex of one triangle list, and which vertices share a position,
// built once per list so that finding a strike's patch costs the size of the patch, not of
// the mesh.
//
// Only complete triangles count (a trailing partial one is ignored); corners outside the
// vertex range are listed as triangle members but are no vertex's neighbours' twins.
class VertexAdjacency {
public:
    // `positions` are the vertex positions used to find twins (bitwise-equal positions, with
    // -0 equal to +0). Vertices no triangle uses have no twins, not even themselves.
    void build(const std::vector<int32_t>& triangles, const std::vector<glm::vec3>& positions);
    void clear();
    bool empty() const { return vertexCount_ == 0; }

    // Sorted, without duplicates: every corner of every triangle that has `vertex` as a corner
    // (so `vertex` itself unless no triangle uses it). Equals `scanOneRing` for every vertex.
    void oneRing(int32_t vertex, std::vector<int32_t>& out) const;

    // Triangles with `vertex` at a corner, ascending, once per corner it occupies.
    const int32_t* trianglesBegin(int32_t vertex) const;
    const int32_t* trianglesEnd(int32_t vertex) const;

    // Every used vertex at the position of `vertex` (itself included), ascending; nothing for a
    // vertex no triangle uses.
    const int32_t* twinsBegin(int32_t vertex) const;
    const int32_t* twinsEnd(int32_t vertex) const;

    // The reference the adjacency must agree with: a walk over the whole list.
    static void scanOneRing(int32_t vertex, const std::vector<int32_t>& triangles,
                            std::vector<int32_t>& out);

private:
    std::vector<int32_t> triangles_;  // own copy: the mesh's list may be replaced
    size_t vertexCount_ = 0;
    std::vector<int32_t> triangleStart_;  // vertexCount_ + 1 offsets into triangleList_
    std::vector<int32_t> triangleList_;
    std::vector<int32_t> twinGroup_;  // per vertex, -1 when unused
    std::vector<int32_t> groupStart_;
    std::vector<int32_t> groupMembers_;
};

}  // namespace orbiclast
