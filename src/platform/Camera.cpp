#include "platform/Camera.h"

#include <algorithm>
#include <cmath>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Transform.h"

namespace orbiclast {

Camera::Camera(const CameraDef& def)
    : fieldOfView(def.fieldOfView),
      nearClipPlane(def.nearClipPlane),
      farClipPlane(def.farClipPlane),
      orthographic(def.orthographic),
      orthographicSize(def.orthographicSize),
      cullingMask(def.cullingMask),
      depth(def.depth),
      clearFlags(def.clearFlags),
      backgroundColor(def.backgroundColor),
      targetTexture(def.targetTexture),
      retainTarget(def.retainTarget) {}

TransparencySortMode Camera::effectiveSortMode() const {
    if (transparencySortMode != TransparencySortMode::Default) return transparencySortMode;
    return orthographic ? TransparencySortMode::Orthographic : TransparencySortMode::Perspective;
}

int Camera::pixelWidth() const {
    const int target = targetTexture ? targetTexture->width() : Screen::width();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(target) * rect.z)));
}

int Camera::pixelHeight() const {
    const int target = targetTexture ? targetTexture->height() : Screen::height();
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(target) * rect.w)));
}

float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

glm::vec3 Camera::forward() const {
    return transform().forward();
}

glm::mat4 Camera::worldToCameraMatrix() const {
    // Scale of the camera's object does not distort the view.
    const Transform& t = transform();
    const glm::mat4 pose =
        glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    return glm::affineInverse(pose);
}

glm::mat4 Camera::projectionMatrix() const {
    glm::mat4 p = centredProjection();
    // clip.xy += shift * clip.w, which moves the divided picture by the shift.
    for (int c = 0; c < 4; ++c) {
        p[c][0] += lensShift.x * p[c][3];
        p[c][1] += lensShift.y * p[c][3];
    }
    return p;
}

glm::mat4 Camera::centredProjection() const {
    const float n = std::max(1e-5f, nearClipPlane);
    const float f = std::max(n + 1e-4f, farClipPlane);
    if (orthographic) {
        const float h = orthographicSize;
        const float w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 1e-3f, 179.0f)), aspect(), n,
                                 f);
}

glm::vec3 Camera::viewportToWorldPoint(const glm::vec3& vp) const {
    const glm::vec2 ndc = glm::vec2(vp.x * 2.0f - 1.0f, vp.y * 2.0f - 1.0f) - lensShift;
    glm::vec3 local;
    if (orthographic) {
        local = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, vp.z};
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        local = {ndc.x * tanHalf * aspect() * vp.z, ndc.y * tanHalf * vp.z, vp.z};
    }
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

glm::vec3 Camera::worldToViewportPoint(const glm::vec3& world) const {
    const glm::vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    glm::vec2 ndc;
    if (orthographic) {
        ndc = {local.x / (orthographicSize * aspect()), local.y / orthographicSize};
    } else {
        const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
        // Points behind the camera mirror through it, as a projection does; callers check z.
        const float z = std::abs(local.z) < 1e-20f ? 1e-20f : local.z;
        ndc = {local.x / (z * tanHalf * aspect()), local.y / (z * tanHalf)};
    }
    ndc += lensShift;
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, local.z};
}

glm::vec3 Camera::screenToViewportPoint(const glm::vec3& sp) const {
    const float ox =
        static_cast<float>(targetTexture ? targetTexture->width() : Screen::width()) * rect.x;
    const float oy =
        static_cast<float>(targetTexture ? targetTexture->height() : Screen::height()) * rect.y;
    return {(sp.x - ox) / static_cast<float>(pixelWidth()),
            (sp.y - oy) / static_cast<float>(pixelHeight()), sp.z};
}

glm::vec3 Camera::viewportToScreenPoint(const glm::vec3& vp) const {
    const float ox =
        static_cast<float>(targetTexture ? targetTexture->width() : Screen::width()) * rect.x;
    const float oy =
        static_cast<float>(targetTexture ? targetTexture->height() : Screen::height()) * rect.y;
    return {ox + vp.x * static_cast<float>(pixelWidth()),
            oy + vp.y * static_cast<float>(pixelHeight()), vp.z};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world) const {
    return viewportToScreenPoint(worldToViewportPoint(world));
}

glm::vec3 Camera::screenToWorldPoint(const glm::vec3& sp) const {
    return viewportToWorldPoint(screenToViewportPoint(sp));
}

Ray Camera::viewportPointToRay(const glm::vec3& vp) const {
    const glm::vec3 onNear = viewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    if (orthographic) return Ray{onNear, forward()};
    return Ray{onNear, glm::normalize(onNear - transform().position())};
}

Ray Camera::screenPointToRay(const glm::vec3& sp) const {
    return viewportPointToRay(screenToViewportPoint(sp));
}

Camera* Camera::main(const Scene& scene) {
    for (GameObject* o : scene.findGameObjectsWithTag(kMainCameraTag)) {
        for (Camera* c : o->getComponents<Camera>()) {
            if (c->enabled()) return c;
        }
    }
    return nullptr;
}

Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? main(e->scene()) : nullptr;
}

std::vector<Camera*> Camera::allCameras(const Scene& scene) {
    std::vector<Camera*> out;
    for (Camera* c : scene.findObjectsOfType<Camera>()) {
        if (c->isActiveAndEnabled()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    return out;
}

}  // namespace orbiclast
