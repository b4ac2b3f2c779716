#pragma once

#include "platform/Renderer.h"

namespace orbiclast {

class MeshFilter;

// Draws the mesh of the MeshFilter on the same object with its materials, triangle set i with
// material slot i. Dynamic meshes (Mesh::markDynamic) are kept in streaming GPU buffers and only
// their dirty vertex ranges are uploaded each frame.
class MeshRenderer : public Renderer {
public:
    MeshRenderer() { drawsMesh_ = true; }
    // The mesh that would be drawn now (null without a filter or mesh).
    Mesh* drawnMesh() const;
    MeshRef drawnMeshRef() const;
    Bounds worldBounds() const override;
};

}  // namespace orbiclast
