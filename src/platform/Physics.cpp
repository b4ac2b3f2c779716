#include "platform/Physics.h"

#include "platform/Engine.h"

namespace orbiclast {

std::optional<RaycastHit> Physics::raycast(const Ray& ray, float maxDistance, uint32_t layerMask) {
    Engine* engine = Engine::current();
    if (!engine) return std::nullopt;
    return PhysicsWorld::of(engine->scene()).raycast(ray, maxDistance, layerMask);
}

}  // namespace orbiclast
