#pragma once

#include <memory>

#include "platform/Collider.h"

class btSphereShape;

namespace orbiclast {

// A sphere of `radius` around `center` (object local). The object's largest absolute scale
// component scales the radius.
class SphereCollider : public Collider {
public:
    SphereCollider();
    explicit SphereCollider(float radius, const glm::vec3& center = glm::vec3(0.0f));
    ~SphereCollider() override;

    float radius = 0.5f;
    glm::vec3 center{0.0f};

protected:
    btCollisionShape* updateShape(const glm::vec3& scale, bool& changed) override;
    glm::vec3 shapeCenter() const override { return center; }

private:
    std::unique_ptr<btSphereShape> shape_;
    float appliedRadius_ = -1.0f;
};

}  // namespace orbiclast
