#include "platform/MeshFilter.h"

namespace orbiclast {

void MeshFilter::setSharedMesh(MeshRef mesh) {
    shared_ = std::move(mesh);
    ownsInstance_ = false;
    renderStateChanged();
}

const MeshRef& MeshFilter::mesh() {
    if (!ownsInstance_) {
        shared_ = shared_ ? std::make_shared<Mesh>(*shared_) : std::make_shared<Mesh>();
        ownsInstance_ = true;
        renderStateChanged();
    }
    return shared_;
}

void MeshFilter::setMesh(MeshRef mesh) {
    shared_ = std::move(mesh);
    ownsInstance_ = shared_ != nullptr;
    renderStateChanged();
}

}  // namespace orbiclast
