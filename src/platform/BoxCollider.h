#pragma once

#include <memory>

#include "platform/Collider.h"

class btBoxShape;

namespace orbiclast {

// A box of `size` (full edge lengths) around `center`, in the object's local frame and scale.
class BoxCollider : public Collider {
public:
    BoxCollider();
    explicit BoxCollider(const glm::vec3& size, const glm::vec3& center = glm::vec3(0.0f));
    ~BoxCollider() override;

    glm::vec3 size{1.0f};
    glm::vec3 center{0.0f};

protected:
    btCollisionShape* updateShape(const glm::vec3& scale, bool& changed) override;
    glm::vec3 shapeCenter() const override { return center; }

private:
    std::unique_ptr<btBoxShape> shape_;
    std::unique_ptr<btBoxShape> retired_;
    glm::vec3 appliedSize_{-1.0f};
};

}  // namespace orbiclast
