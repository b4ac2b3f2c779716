#include "platform/PhysicsWorld.h"

#include "platform/BulletWorld.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {
const char* const kSlot = "physics";
}

PhysicsWorld::PhysicsWorld() : bullet_(std::make_shared<BulletWorld>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Scene& scene) {
    std::shared_ptr<void>& slot = scene.systemSlot(kSlot);
    if (!slot) slot = std::make_shared<PhysicsWorld>();
    return *static_cast<PhysicsWorld*>(slot.get());
}

PhysicsWorld* PhysicsWorld::find(Scene& scene) {
    return static_cast<PhysicsWorld*>(scene.systemSlot(kSlot).get());
}

void PhysicsWorld::install(Engine& engine) {
    Scene* scene = &engine.scene();
    engine.addFixedStep([scene](float dt) {
        if (PhysicsWorld* world = find(*scene)) world->step(dt);
    });
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance,
                                                uint32_t layerMask) {
    return bullet_->raycast(ray, maxDistance, layerMask);
}

void PhysicsWorld::step(float dt) {
    bullet_->step(dt);
}
void PhysicsWorld::syncTransforms() {
    bullet_->sync();
}
glm::vec3 PhysicsWorld::gravity() const {
    return bullet_->gravity();
}
void PhysicsWorld::setGravity(const glm::vec3& g) {
    bullet_->setGravity(g);
}

}  // namespace orbiclast
