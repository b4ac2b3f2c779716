#include "tools/WeaponMultiplier.h"

#include "platform/Collider.h"
#include "platform/Collision.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace orbiclast {

void WeaponMultiplier::onCollisionEnter(const Collision& collision) {
    if (const GameObject* other = collision.gameObject()) Log::info(other->name());
}

void WeaponMultiplier::onTriggerEnter(Collider& other) {
    Log::info(other.gameObject().name());
}

}  // namespace orbiclast
