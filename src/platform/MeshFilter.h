#pragma once

#include <memory>

#include "platform/Component.h"
#include "platform/Mesh.h"

namespace orbiclast {

// Gives its object the mesh that MeshRenderer draws. `sharedMesh` may be shared with other
// filters; `mesh()` makes it this filter's own copy on first use and returns that.
class MeshFilter : public Component {
public:
    MeshRef sharedMesh;

    Mesh* mesh() {
        if (!sharedMesh) sharedMesh = std::make_shared<Mesh>();
        if (sharedMesh != owned_.lock()) {
            sharedMesh = std::make_shared<Mesh>(*sharedMesh);
            owned_ = sharedMesh;
        }
        return sharedMesh.get();
    }

private:
    std::weak_ptr<Mesh> owned_;
};

}  // namespace orbiclast
