#include "platform/Collider.h"

#include "platform/BulletWorld.h"
#include "platform/GameObject.h"
#include "platform/PhysicsWorld.h"
#include "platform/Rigidbody.h"

namespace orbiclast {

Collider::~Collider() {
    leave();
}

void Collider::awake() {
    join();
}

void Collider::onDestroy() {
    leave();
}

void Collider::join() {
    if (world_ || isDestroyed()) return;
    world_ = PhysicsWorld::of(scene()).bullet();
    world_->add(*this);
}

void Collider::leave() {
    if (!world_) return;
    world_->remove(*this);
    world_.reset();
}

void Collider::syncWorld() {
    if (world_) world_->sync();
}

Rigidbody* Collider::attachedRigidbody() const {
    if (driver_) return driver_;
    Rigidbody* body = gameObject().getComponent<Rigidbody>();
    return body && gameObject().getComponent<Collider>() == this ? body : nullptr;
}

Bounds Collider::bounds() {
    if (!world_) return Bounds{};
    world_->sync();
    if (!placed_ || !placed_->getCollisionShape()) return Bounds{};
    btVector3 lo;
    btVector3 hi;
    placed_->getCollisionShape()->getAabb(placed_->getWorldTransform(), lo, hi);
    return Bounds{toGlm(lo), toGlm(hi)};
}

}  // namespace orbiclast
