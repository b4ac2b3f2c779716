#pragma once

#include <optional>

#include "platform/PhysicsWorld.h"

namespace orbiclast {

// Queries of the physics world of the running engine's scene (Engine::current()).
class Physics {
public:
    // Closest hit; see PhysicsWorld::raycast. Nothing when no engine runs.
    static std::optional<RaycastHit> raycast(const Ray& ray,
                                             float maxDistance = PhysicsWorld::kUnlimited,
                                             uint32_t layerMask = Layers::kDefaultRaycastMask);
};

}  // namespace orbiclast
