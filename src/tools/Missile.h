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
// in each fixed step, landing exactly on it, keeping the orientation it was aimed with. On its
// first trigger contact with an object whose name lacks "missile" it destroys its own object;
// other missiles are passed through. The crater of that contact is the tool controller's
// work, from `hitInfo` and `ray`.
//
// A missile that reaches its target without touching anything logs "missile stopped" and
// flies on along `direction` at the same speed, so it still lands when the surface it was
// aimed at has moved in since (a crater made while it was in flight). One that has touched
// nothing `kFlightSeconds` after `startMove` (a target off the planet, say) destroys itself
// without a contact, so no missile flies for ever.
//
// The template gives the object a trigger collider and a name containing "missile".
class Missile : public Component {
public:
    static constexpr float kFlightSeconds = 10.0f;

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

    // Fixed-step time since startMove, and whether the target point is behind it.
    float flightTime() const { return flightTime_; }
    bool passedTarget() const { return passedTarget_; }

private:
    float flightTime_ = 0.0f;
    bool passedTarget_ = false;
};

}  // namespace orbiclast
