#pragma once

#include <memory>

#include "platform/Collider.h"
#include "platform/Mesh.h"

namespace orbiclast {

class TriangleMeshShape;

// A triangle mesh collider: a quantized bounding-volume tree over the triangles of a mesh.
//
// The collider keeps its own copy of the mesh's positions and triangles, taken when the mesh
// is set: later edits of the mesh are not seen until `setSharedMesh` is called again (with the
// same mesh or another). When the triangle list and vertex count are those of the last take
// (in the same mesh, or in another with an equal list, such as a fresh copy), the tree is
// refitted where positions changed; a changed triangle list rebuilds it, and so does a change
// that moves more than a quarter of the triangles. Either way ray casts then agree exactly
// with a freshly built collider.
//
// Triangle indices in hits are indices into the mesh's triangle list (all triangle sets in
// order). A mesh without triangles gives no shape.
class MeshCollider : public Collider {
public:
    MeshCollider();
    explicit MeshCollider(MeshRef mesh);
    ~MeshCollider() override;

    const MeshRef& sharedMesh() const { return mesh_; }
    void setSharedMesh(MeshRef mesh);
    // Builds the tree anew from the current mesh data.
    void rebuild();

    // The region (mesh units) the mesh's vertices are expected to move in. The tree is
    // quantized over it together with the mesh's bounds, so refits stay possible; a vertex
    // that leaves it costs one rebuild. Applies from the next build.
    void setExpectedBounds(const Bounds& bounds);

    // Corners (mesh units, as the collider has them) and vertex indices of triangle `index`;
    // false when out of range.
    bool triangle(int index, glm::vec3 corners[3], int32_t vertexIndices[3]) const;
    int triangleCount() const;

    struct Stats {
        int takes = 0;     // setSharedMesh calls
        int refits = 0;    // takes answered by a refit
        int rebuilds = 0;  // full builds
    };
    const Stats& stats() const { return stats_; }

protected:
    btCollisionShape* updateShape(const glm::vec3& scale, bool& changed) override;

private:
    void take(bool forceRebuild);
    glm::vec3 objectScale() const;

    MeshRef mesh_;
    std::unique_ptr<TriangleMeshShape> triangles_;
    std::unique_ptr<TriangleMeshShape> retired_;  // until the world has dropped it
    bool needsTake_ = false;
    Bounds expected_{};
    bool shapeReplaced_ = false;
    Stats stats_;
};

}  // namespace orbiclast
