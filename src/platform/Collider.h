#pragma once

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/Component.h"
#include "platform/Mesh.h"

class btCollisionObject;
class btCollisionShape;

namespace orbiclast {

class BulletWorld;
class Rigidbody;

// Base of the shapes the physics world knows. A collider follows its object's world pose and
// scale; ray casts and the fixed step bring the physics world up to date with the scene first
// (poses, fields, active and enabled state), so a change is seen by the very next query.
//
// A collider joins its scene's physics world when it awakes or when its shape is first set,
// whichever comes first, and leaves it when it is destroyed. Inactive objects and disabled
// colliders take no part in ray casts or contacts. A Rigidbody on the same object moves the
// first collider of that object; every other collider is static or moved by its transform.
//
// Contacts: when two colliders start touching in a fixed step, every component on both objects
// hears of it after the step: onTriggerEnter(other) when either is a trigger, otherwise
// onCollisionEnter. Per contact, the object whose collider joined the world first hears first.
class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports overlaps and pushes nothing.
    bool isTrigger = false;

    Rigidbody* attachedRigidbody() const;
    // World-space box of the shape as ray casts see it; zero-size while it takes no part.
    Bounds bounds();

    void awake() override;
    void onDestroy() override;

protected:
    Collider() = default;

    // Brings the Bullet shape up to date with the collider's fields and the object's world
    // scale. Returns it (null while the collider has no shape) and sets `changed` when its size
    // or identity changed since the last call.
    virtual btCollisionShape* updateShape(const glm::vec3& scale, bool& changed) = 0;
    // Centre of the shape in the object's local frame.
    virtual glm::vec3 shapeCenter() const { return glm::vec3(0.0f); }
    // Joins the scene's physics world unless it already has.
    void join();
    // Leaves the world; every subclass destructor calls it first, while its shape still lives.
    void leave();
    // Brings the world up to date with the scene now (after the shape was replaced).
    void syncWorld();

private:
    friend class BulletWorld;

    std::shared_ptr<BulletWorld> world_;
    std::unique_ptr<btCollisionObject> object_;  // used when no Rigidbody moves this collider
    btCollisionObject* placed_ = nullptr;        // what stands for it in the world now
    Rigidbody* driver_ = nullptr;
    uint64_t serial_ = 0;  // join order; also keys contact pairs
    bool ownInWorld_ = false;
    bool poseKnown_ = false;
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale_{1.0f};
};

}  // namespace orbiclast
