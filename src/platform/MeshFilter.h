#pragma once

#include "platform/Component.h"
#include "platform/Mesh.h"

namespace orbiclast {

// Holds the mesh its object displays.
//
// `sharedMesh` may be shared with other holders (an asset); editing it edits them all.
// `mesh()` gives this filter its own instance: on the first call after a shared mesh was set
// it is replaced by a copy, which later calls return. `setMesh` hands in a mesh that counts as
// this filter's own from then on.
class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(MeshRef shared) : shared_(std::move(shared)) {}

    const MeshRef& sharedMesh() const { return shared_; }
    void setSharedMesh(MeshRef mesh);

    // Never null: with no mesh set, an empty mesh of its own is created.
    const MeshRef& mesh();
    void setMesh(MeshRef mesh);

private:
    MeshRef shared_;
    bool ownsInstance_ = false;
};

}  // namespace orbiclast
