#include "content/DamageCamera.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/Scene.h"
#include "platform/Shader.h"
#include "platform/Transform.h"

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
    cam.cullingMask = Layers::mask(Layers::kDeformation);
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = glm::vec4(0.0f);
    cam.depth = -100.0f;
    cam.targetTexture = target;
    cam.retainTarget = true;
    Camera* camera = object->addComponent<Camera>(cam);

    Shader::setGlobalTexture("_DamageTex", target);
    Shader::setGlobalVector("_MarkerRect", glm::vec4(kMinX, kMinY, kMaxX, kMaxY));
    applyQuality("high");
    return camera;
}

glm::vec4 DamageCamera::markerMap(const std::string& quality) {
    if (quality == "high") {
        const float ax = 4.56f / 0.97f;
        const float ay = 4.4f / 0.97f;
        return {ax, ay, -0.015f * ax - 2.28f, -0.015f * ay - 2.2f};
    }
    return {4.56f, 4.4f, -2.28f + 0.05f, -2.2f - 0.05f};
}

void DamageCamera::applyQuality(const std::string& quality) {
    Shader::setGlobalVector("_MarkerMap", markerMap(quality));
}

}  // namespace orbiclast
