#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

namespace orbiclast {

class GameObject;

enum class Space { World, Self };

// Position, rotation and scale of one scene object relative to its parent.
//
// Conventions: left-handed, y up, an object looks along its local +z. Euler angles are degrees
// applied z first, then x, then y (rotation = Ry * Rx * Rz); a positive turn about y is
// clockwise seen from above (+z turns towards +x). World rotation ignores the shear that
// non-uniform parent scale would add. A Transform lives inside its GameObject and never moves.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    glm::vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const glm::vec3& p);
    glm::quat localRotation() const { return localRotation_; }
    void setLocalRotation(const glm::quat& q);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(const glm::vec3& degrees);
    glm::vec3 localScale() const { return localScale_; }
    void setLocalScale(const glm::vec3& s);

    glm::vec3 position() const;
    void setPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void setRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(const glm::vec3& degrees);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;  // world +z of this object
    glm::vec3 right() const;
    glm::vec3 up() const;

    // Turns the object so +z points at `target` and +y is as close to `worldUp` as possible.
    void lookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    // Turns by `degrees` about the world axis through `point`, moving and rotating the object.
    void rotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void translate(const glm::vec3& delta, Space space = Space::Self);

    glm::vec3 transformPoint(const glm::vec3& p) const;
    glm::vec3 inverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 transformDirection(const glm::vec3& d) const;  // rotation only
    glm::vec3 inverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 transformVector(const glm::vec3& v) const;  // rotation and scale
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::mat4 localMatrix() const;

    // Re-parents (nullptr: to the scene root). With `worldPositionStays` the world pose is kept
    // and the local values recomputed; otherwise the local values are kept. Refused (false) when
    // `parent` is this object or one of its descendants.
    bool setParent(Transform* parent, bool worldPositionStays = true);
    Transform* parent() const { return parent_; }
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size() - holes_.size()); }
    Transform* getChild(int index) const;
    // In the order they were attached (or set by setSiblingIndex). Removing a child costs the
    // same however many siblings it has; the list closes its gaps when it is next read.
    const std::vector<Transform*>& children() const;
    int siblingIndex() const;
    // Moves this object to `index` among its parent's children (clamped); the others keep
    // their order.
    void setSiblingIndex(int index);
    // First direct child with this name (or a '/'-separated path of names).
    Transform* find(std::string_view path) const;
    bool isChildOf(const Transform& ancestor) const;

    // Turns Euler degrees (z, x, y order) into a rotation and back; angles come back in [0, 360).
    static glm::quat fromEuler(const glm::vec3& degrees);
    static glm::vec3 toEuler(const glm::quat& q);
    static glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

private:
    friend class GameObject;
    friend class Scene;
    void detachFromParent();
    void closeGaps() const;

    GameObject& owner_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    Transform* parent_ = nullptr;
    // This object's place in parent_->children_ (gaps included until they are closed).
    mutable uint32_t slot_ = 0;
    // Children, with stale entries at the places listed in holes_ (never read through).
    mutable std::vector<Transform*> children_;
    mutable std::vector<uint32_t> holes_;
};

}  // namespace orbiclast
