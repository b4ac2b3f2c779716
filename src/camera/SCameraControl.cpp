#include "camera/SCameraControl.h"

#include <cmath>

#include "camera/DetectTouchMovement.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/PhysicsWorld.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace orbiclast {
namespace {

constexpr float kZoomDeadBand = 0.2f;
constexpr float kPinchDivisor = 10.0f;
constexpr float kTouchDragGain = 1.5f / 10.0f;
constexpr float kWheelStep = 0.5f;

}  // namespace

void SCameraControl::start() {
    camera = Camera::main(scene());
    if (Camera* c = camera.get()) newSize = c->transform().localPosition().z;
}

void SCameraControl::lateUpdate() {
    Camera* cam = camera.get();
    if (!cam) return;
    Transform& camTransform = cam->transform();

    glm::vec3 p = camTransform.localPosition();
    if (std::abs(p.z - newSize) > kZoomDeadBand) {
        const float step = Time::deltaTime() * zoomSpeed;
        p.z += newSize > p.z ? step : -step;
    }
    camTransform.setLocalPosition(p);

    if (Input::touchCount() > 0) {
        if (Input::getTouch(0).phase == TouchPhase::Began) moveCamera = shallMoveCamera();
        DetectTouchMovement::Calculate();
        if (DetectTouchMovement::pinchDistanceDelta != 0.0f) {
            newSize = camTransform.localPosition().z +
                      DetectTouchMovement::pinchDistanceDelta / kPinchDivisor;
            clampTarget();
        } else if (Input::getButton("Fire1") && !moveCamera) {
            return;
        }
        rotateCamera(DetectTouchMovement::dragDistance.x * kTouchDragGain,
                     DetectTouchMovement::dragDistance.y * kTouchDragGain);
        return;
    }

    const float wheel = Input::getAxis("Mouse ScrollWheel");
    if (wheel > 0.0f) newSize += kWheelStep;
    if (wheel < 0.0f) newSize -= kWheelStep;
    clampTarget();

    if (Input::getMouseButtonDown(0)) {
        moveCamera = shallMoveCamera();
        dragOrigin = Input::mousePosition();
        return;
    }
    if (!Input::getMouseButton(0)) return;
    const glm::vec3 offset = cam->screenToViewportPoint(Input::mousePosition() - dragOrigin);
    if (Input::getButton("Fire1") && !moveCamera) return;
    rotateCamera(offset.x * dragSpeed, offset.y * dragSpeed);
}

void SCameraControl::clampTarget() {
    if (newSize > maxSize) newSize = maxSize;
    if (newSize < minSize) newSize = minSize;
}

void SCameraControl::rotateCamera(float xDrag, float yDrag) {
    rotX += xDrag;
    const float pitched = rotY - yDrag;
    if (pitched > -90.0f && pitched < 90.0f) rotY = pitched;
    transform().setRotation(Transform::fromEuler(glm::vec3(rotY, rotX, 0.0f)));
}

void SCameraControl::setCameraPosition(const glm::vec3& newPosition, float newMax, float newMin) {
    // Callable before start too (the scene mode may be set up first).
    if (!camera) camera = Camera::main(scene());
    if (Camera* cam = camera.get()) cam->transform().setLocalPosition(newPosition * reach_);
    newSize = newPosition.z * reach_;
    minSize = newMin * reach_;
    maxSize = newMax * reach_;
}

void SCameraControl::setReach(float factor) {
    if (!(factor > 0.0f) || factor == reach_) return;
    const float k = factor / reach_;
    reach_ = factor;
    if (!camera) camera = Camera::main(scene());
    if (Camera* cam = camera.get()) {
        cam->transform().setLocalPosition(cam->transform().localPosition() * k);
    }
    newSize *= k;
    minSize *= k;
    maxSize *= k;
}

bool SCameraControl::shallMoveCamera() const {
    const Camera* cam = camera.get();
    if (!cam) return true;
    const auto hit =
        PhysicsWorld::of(scene()).raycast(cam->screenPointToRay(Input::mousePosition()));
    if (!hit) return true;
    const GameObject* object = hit->gameObject();
    return !object || object->name().find("SPlanet") == std::string::npos;
}

}  // namespace orbiclast
