#include "platform/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/BulletWorld.h"

namespace orbiclast {

SphereCollider::SphereCollider() = default;

SphereCollider::SphereCollider(float r, const glm::vec3& c) : radius(r), center(c) {}

SphereCollider::~SphereCollider() {
    leave();
}

btCollisionShape* SphereCollider::updateShape(const glm::vec3& scale, bool& changed) {
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    const float r = std::max(std::abs(radius) * s, 1e-6f);
    if (!shape_) {
        shape_ = std::make_unique<btSphereShape>(r);
        appliedRadius_ = r;
        changed = true;
    } else if (r != appliedRadius_) {
        shape_->setUnscaledRadius(r);
        appliedRadius_ = r;
        changed = true;
    }
    return shape_.get();
}

}  // namespace orbiclast
