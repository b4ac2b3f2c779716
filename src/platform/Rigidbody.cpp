#include "platform/Rigidbody.h"

#include <algorithm>

#include "platform/BulletWorld.h"
#include "platform/PhysicsWorld.h"

namespace orbiclast {
namespace {
constexpr float kMinMass = 1e-7f;
}

Rigidbody::Rigidbody() : emptyShape_(std::make_unique<btEmptyShape>()) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, emptyShape_.get(),
                                                  btVector3(0, 0, 0));
    body_ = std::make_unique<btRigidBody>(info);
    // Gravity is set per body from `useGravity`.
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->forceActivationState(DISABLE_DEACTIVATION);
    body_->setUserPointer(nullptr);
}

Rigidbody::~Rigidbody() {
    if (world_) world_->remove(*this);
}

void Rigidbody::awake() {
    join();
}

void Rigidbody::onDestroy() {
    if (!world_) return;
    world_->remove(*this);
    world_.reset();
}

void Rigidbody::join() {
    if (world_ || isDestroyed()) return;
    world_ = PhysicsWorld::of(scene()).bullet();
    world_->add(*this);
}

glm::vec3 Rigidbody::velocity() {
    join();
    return toGlm(body_->getLinearVelocity());
}

void Rigidbody::setVelocity(const glm::vec3& v) {
    join();
    body_->setLinearVelocity(toBt(v));
}

glm::vec3 Rigidbody::angularVelocity() {
    join();
    return toGlm(body_->getAngularVelocity());
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    join();
    body_->setAngularVelocity(toBt(w));
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    join();
    if (isKinematic) return;
    const float m = std::max(mass, kMinMass);
    // Impulses use the current mass, which the world may not have taken yet.
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(toBt(force));
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(toBt(force * m));
            break;
        case ForceMode::Impulse:
            body_->setLinearVelocity(body_->getLinearVelocity() + toBt(force / m));
            break;
        case ForceMode::VelocityChange:
            body_->setLinearVelocity(body_->getLinearVelocity() + toBt(force));
            break;
    }
}

}  // namespace orbiclast
