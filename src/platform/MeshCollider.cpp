#include "platform/MeshCollider.h"

#include <cmath>

#include "platform/BulletWorld.h"
#include "platform/Transform.h"
#include "platform/TriangleMeshShape.h"

namespace orbiclast {
namespace {
float nonZero(float v) {
    if (std::abs(v) >= 1e-6f) return v;
    return v < 0.0f ? -1e-6f : 1e-6f;
}
}  // namespace

MeshCollider::MeshCollider() = default;

MeshCollider::MeshCollider(MeshRef mesh) : mesh_(std::move(mesh)), needsTake_(true) {}

MeshCollider::~MeshCollider() {
    leave();
}

void MeshCollider::setSharedMesh(MeshRef mesh) {
    mesh_ = std::move(mesh);
    ++stats_.takes;
    take(false);
    join();
    // Swap the new shape in now, so a replaced one is never held past the next take.
    syncWorld();
}

void MeshCollider::rebuild() {
    take(true);
    join();
    syncWorld();
}

void MeshCollider::setExpectedBounds(const Bounds& bounds) {
    expected_ = bounds;
}

glm::vec3 MeshCollider::objectScale() const {
    const glm::vec3 s = transform().lossyScale();
    return glm::vec3(nonZero(s.x), nonZero(s.y), nonZero(s.z));
}

void MeshCollider::take(bool forceRebuild) {
    needsTake_ = false;
    if (!mesh_) {
        if (triangles_) {
            retired_ = std::move(triangles_);
            shapeReplaced_ = true;
        }
        return;
    }
    if (!triangles_) triangles_ = std::make_unique<TriangleMeshShape>();
    switch (triangles_->take(*mesh_, expected_, objectScale(), forceRebuild)) {
        case TriangleMeshShape::Update::Unchanged:
            break;
        case TriangleMeshShape::Update::Refit:
            ++stats_.refits;
            shapeReplaced_ = true;
            break;
        case TriangleMeshShape::Update::Rebuild:
            ++stats_.rebuilds;
            shapeReplaced_ = true;
            break;
    }
}

btCollisionShape* MeshCollider::updateShape(const glm::vec3& scale, bool& changed) {
    if (needsTake_) take(false);
    if (shapeReplaced_) {
        changed = true;
        shapeReplaced_ = false;
    }
    if (!triangles_ || !triangles_->shape()) return nullptr;
    const glm::vec3 s(nonZero(scale.x), nonZero(scale.y), nonZero(scale.z));
    if (s != triangles_->scale()) {
        // Rare (the planet keeps its scale): the tree is built in scaled units.
        triangles_->rescale(s);
        ++stats_.rebuilds;
        changed = true;
    }
    return triangles_->shape();
}

bool MeshCollider::triangle(int index, glm::vec3 corners[3], int32_t vertexIndices[3]) const {
    if (!triangles_ || index < 0 || static_cast<size_t>(index) >= triangles_->triangleCount()) {
        return false;
    }
    const auto& idx = triangles_->indices();
    const auto& pos = triangles_->positions();
    for (size_t k = 0; k < 3; ++k) {
        const int32_t v = idx[static_cast<size_t>(index) * 3 + k];
        vertexIndices[k] = v;
        corners[k] = pos[static_cast<size_t>(v)];
    }
    return true;
}

int MeshCollider::triangleCount() const {
    return triangles_ ? static_cast<int>(triangles_->triangleCount()) : 0;
}

}  // namespace orbiclast
