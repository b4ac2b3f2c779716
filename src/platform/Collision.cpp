#include "platform/Collision.h"

#include "platform/Collider.h"
#include "platform/GameObject.h"

namespace orbiclast {

GameObject* Collision::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

}  // namespace orbiclast
