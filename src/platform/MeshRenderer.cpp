#include "platform/MeshRenderer.h"

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"

namespace orbiclast {

MeshRef MeshRenderer::drawnMeshRef() const {
    auto* filter = gameObject().getComponent<MeshFilter>();
    return filter ? filter->sharedMesh() : nullptr;
}

Mesh* MeshRenderer::drawnMesh() const {
    return drawnMeshRef().get();
}

Bounds MeshRenderer::worldBounds() const {
    const Mesh* m = drawnMesh();
    if (!m || m->vertexCount() == 0) return Renderer::worldBounds();
    return transformBounds(m->bounds(), transform().localToWorldMatrix());
}

}  // namespace orbiclast
