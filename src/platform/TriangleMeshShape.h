#pragma once

// Engine-internal: includes Bullet. Only the physics sources include this header.

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <cstdint>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "platform/Mesh.h"

namespace orbiclast {

// A quantized Bullet BVH over a private copy of a mesh's positions and triangles, refitted in
// place when only positions change.
//
// Bullet's own partial refit updates the subtrees that overlap a box but not the nodes above
// them, and its full refit does nothing on unquantized trees; this refit recomputes the leaves
// of the changed triangles and every ancestor up to where the box stops changing, so the tree
// is exactly as conservative as a fresh build and ray casts agree with one.
class TriangleMeshShape {
public:
    enum class Update { Unchanged, Refit, Rebuild };

    TriangleMeshShape();
    ~TriangleMeshShape();
    TriangleMeshShape(const TriangleMeshShape&) = delete;
    TriangleMeshShape& operator=(const TriangleMeshShape&) = delete;

    // Brings the copy up to date with `mesh`, for a shape scaled by `scale` (applied through
    // the mesh interface, so Bullet's tree ray cast serves scaled meshes too). Refits when the
    // triangle list, vertex count and scale are those of the last take (in the same mesh or
    // another), every moved vertex stays inside the quantization box and at most a quarter of
    // the triangles moved; otherwise rebuilds, quantizing over the mesh bounds and `expected`
    // (mesh units).
    Update take(const Mesh& mesh, const Bounds& expected, const glm::vec3& scale,
                bool forceRebuild);
    // Rebuilds the tree from the copy it has for another scale (the mesh is not read).
    void rescale(const glm::vec3& scale);
    const glm::vec3& scale() const { return scale_; }

    // Null while the mesh has no triangles.
    btBvhTriangleMeshShape* shape() const;
    const std::vector<glm::vec3>& positions() const { return positions_; }
    const std::vector<int32_t>& indices() const { return indices_; }
    size_t triangleCount() const { return indices_.size() / 3; }

private:
    void rebuild(const Mesh& mesh);
    void buildTree();
    void indexTree();
    bool sameTriangles(const Mesh& mesh) const;
    bool collectChanges(const Mesh& mesh, bool everything);
    void refit();
    void leafBox(int triangle, unsigned short outMin[3], unsigned short outMax[3]) const;
    void nodeUnion(int node, unsigned short outMin[3], unsigned short outMax[3]) const;
    bool inside(const glm::vec3& p) const;

    class Shape;  // btBvhTriangleMeshShape whose local box can be set after a refit

    std::vector<glm::vec3> positions_;
    std::vector<int32_t> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<Shape> shape_;
    // The previous build, kept until the next one: a collision object may still hold it until
    // the world swaps in the new shape.
    std::unique_ptr<btTriangleIndexVertexArray> retiredArrays_;
    std::unique_ptr<Shape> retiredShape_;

    // Which mesh data the copy holds.
    const Mesh* source_ = nullptr;
    uint64_t version_ = 0;
    uint64_t topologyVersion_ = 0;
    bool badIndices_ = false;  // some triangles were collapsed: the list is not the mesh's
    Bounds expected_{};
    glm::vec3 scale_{1.0f};
    Bounds quantization_{};  // scaled units

    // Vertex -> triangles (ascending), for the triangles a moved vertex touches.
    std::vector<int32_t> vertexTriangleStart_;
    std::vector<int32_t> vertexTriangles_;
    // Tree shape: parent of every node (-1 at the root), the leaf of every triangle, and the
    // subtree header whose root a node is (-1 if none).
    std::vector<int32_t> parent_;
    std::vector<int32_t> leafOfTriangle_;
    std::vector<int32_t> subtreeOfNode_;

    // Scratch of one take.
    std::vector<Mesh::VertexRange> ranges_;
    std::vector<int32_t> dirtyTriangles_;
    std::vector<uint32_t> triangleStamp_;
    uint32_t stamp_ = 0;
};

}  // namespace orbiclast
