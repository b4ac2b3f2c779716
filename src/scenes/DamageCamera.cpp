#include "scenes/DamageCamera.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Scene.h"
#include "platform/Shader.h"
#include "platform/Transform.h"
#include "tools/EffectsController.h"

namespace orbiclast {

Camera* DamageCamera::create(Scene& scene, const Def& def, Transform* parent) {
    GameObject* object = scene.createObject("Damage Camera", parent);
    object->transform().setPosition(
        {(kMinX + kMaxX) * 0.5f, (kMinY + kMaxY) * 0.5f, -def.distance});
    object->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

    auto target = std::make_shared<RenderTexture>(def.width, def.height, false);
    target->setName("damage");
    CameraDef cam;
    cam.orthographic = true;
    cam.orthographicSize = (kMaxY - kMinY) * 0.5f;
    cam.nearClipPlane = 0.01f;
    cam.farClipPlane = def.distance * 2.0f;
    cam.cullingMask = Layers::mask(EffectsController::kDeformationLayer);
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = glm::vec4(0.0f);
    cam.depth = -100.0f;
    cam.targetTexture = target;
    cam.retainTarget = true;
    Camera* camera = object->addComponent<Camera>(cam);

    Shader::setGlobalTexture("_DamageTex", target);
    Shader::setGlobalVector("_MarkerRect", glm::vec4(kMinX, kMinY, kMaxX, kMaxY));
    DamageMarkers::applyQuality("high");
    return camera;
}

}  // namespace orbiclast
