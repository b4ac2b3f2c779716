#include "platform/RaycastHit.h"

#include "platform/GameObject.h"

namespace orbiclast {

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.get();
    return c ? &c->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    GameObject* o = gameObject();
    return o ? &o->transform() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

}  // namespace orbiclast
