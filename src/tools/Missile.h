#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"

namespace orbiclast {

// The rocket's projectile. The tool controller creates it, sets `hitInfo` and `ray`, then
// calls `setTargetLocation` and `startMove` in the same frame, before its first step.
//
// Once started it moves straight towards `targetLocation` at `speed` world units per second
// in each fixed step, without overshooting, keeping the orientation it was aimed with. On its
// first trigger contact with an object whose name lacks "missile" it destroys its own object;
// other missiles are passed through. The crater of that contact is the tool controller's
// work, from `hitInfo` and `ray`. A missile that arrives without touching anything stays and
// logs "missile stopped" in every step.
//
// The template gives the object a trigger collider and a name containing "missile".
class Missile : public Component {
public:
    float speed = 1.0f;
    glm::vec3 targetLocation{0.0f};
    bool move = false;
    RaycastHit hitInfo;         // the tapped hit, read back by the tool controller's impact
    Ray ray;                    // the camera ray of the tap; its direction is the crater's
    glm::vec3 direction{0.0f};  // unit vector towards the target at aiming time

    // Stores the target, turns the object's +z towards it (up = world up) and stores the
    // direction to it.
    void setTargetLocation(const glm::vec3& target);
    void startMove() { move = true; }

    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace orbiclast
