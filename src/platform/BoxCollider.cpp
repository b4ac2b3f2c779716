#include "platform/BoxCollider.h"

#include <algorithm>
#include <glm/common.hpp>

#include "platform/BulletWorld.h"

namespace orbiclast {
namespace {
constexpr float kBoxMargin = 0.04f;
}

BoxCollider::BoxCollider() = default;

BoxCollider::BoxCollider(const glm::vec3& s, const glm::vec3& c) : size(s), center(c) {}

BoxCollider::~BoxCollider() {
    leave();
}

btCollisionShape* BoxCollider::updateShape(const glm::vec3& scale, bool& changed) {
    const glm::vec3 half = glm::max(glm::abs(size * scale) * 0.5f, glm::vec3(1e-6f));
    if (!shape_ || half != appliedSize_) {
        // A new shape; the old one lives on until the world has swapped it out.
        retired_ = std::move(shape_);
        shape_ = std::make_unique<btBoxShape>(toBt(half));
        shape_->setMargin(std::min(kBoxMargin, 0.1f * std::min({half.x, half.y, half.z})));
        appliedSize_ = half;
        changed = true;
    }
    return shape_.get();
}

}  // namespace orbiclast
