#pragma once

#include <glm/vec3.hpp>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class Rigidbody;

// The bomb tool's projectile: aimed and pushed once, then moved by the physics engine only.
// The tool controller sets `hitInfo` and `ray` (kept, not used here), then calls
// `setTargetLocation` and `startMove` in the same frame.
//
// On every trigger contact it logs "collided" and stops dead (velocity zero). The first
// contact is its arrival: it creates `arrivalEffect` at its own world position, with the
// effect's rotation from the template, as a scene root. That effect is what a player sees and
// hears of the landing (the game's template: a small flash and a thud); a bomb makes no
// crater, marker or country damage. It stays where it stopped, its fuse out (every particle
// system under it stops) and, with `spentMaterial`, blackened, for as long as that effect
// lives, and removes itself in the first frame after the effect is gone (in the frame of its
// arrival when it has no effect), so spent bombs do not pile up. A bomb that has touched nothing
// `kFlightSeconds` after `startMove` (it missed, or was aimed at something that moved away),
// or that gets `kFarDistance` from the planet's centre (the world origin), destroys itself, so
// none flies for ever and misses do not pile up.
//
// The template gives the object a trigger collider and a Rigidbody (without gravity, or the
// stopped bomb sinks on).
class Bomb : public Component {
public:
    static constexpr float kFlightSeconds = 10.0f;
    static constexpr float kFarDistance = 20.0f;

    float speed = 300.0f;  // magnitude of the launch force
    glm::vec3 targetLocation{0.0f};
    bool move = false;
    RaycastHit hitInfo;
    Ray ray;
    glm::vec3 direction{0.0f};  // unit vector towards the aim point at aiming time
    TemplateRef arrivalEffect;  // none: the bomb only stops
    MaterialRef spentMaterial;  // none: the bomb keeps its look

    // Stores the aim point, turns the object's +z away from it (the tail leads; up = world
    // up) and stores the unit vector towards it.
    void setTargetLocation(const glm::vec3& target);
    // Sets `move` and applies direction x speed as a force over the next fixed step.
    void startMove();

    void fixedUpdate() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;

    bool arrived() const { return arrived_; }

private:
    float flightTime_ = 0.0f;
    bool arrived_ = false;
    Ref<GameObject> arrival_;  // the arrival effect made on landing
};

}  // namespace orbiclast
