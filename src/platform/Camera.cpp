#include "platform/Camera.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace orbiclast {

Camera* Camera::main() {
    Engine* engine = Engine::current();
    return engine ? main(engine->scene()) : nullptr;
}

Camera* Camera::main(const Scene& scene) {
    for (Camera* c : scene.findObjectsOfType<Camera>()) {
        if (c->isActiveAndEnabled() && c->gameObject().compareTag(kMainCameraTag)) return c;
    }
    return nullptr;
}

}  // namespace orbiclast
