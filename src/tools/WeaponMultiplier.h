#pragma once

#include "platform/Component.h"

namespace orbiclast {

// A target object in the scene (its name contains "multiplier", which the tool controller
// accepts for presses). It only writes the name of whatever touches it to the engine log.
class WeaponMultiplier : public Component {
public:
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;
};

}  // namespace orbiclast
