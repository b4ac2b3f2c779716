#include "tools/Missile.h"

#include <glm/geometric.hpp>

#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {

// The engine's vector equality: closer than 1e-5.
bool samePoint(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

glm::vec3 moveTowards(const glm::vec3& from, const glm::vec3& to, float maxStep) {
    const glm::vec3 d = to - from;
    const float distance = glm::length(d);
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + d / distance * maxStep;
}

}  // namespace

void Missile::setTargetLocation(const glm::vec3& target) {
    targetLocation = target;
    Transform& t = transform();
    t.lookAt(target, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 d = target - t.position();
    const float length = glm::length(d);
    direction = length > 0.0f ? d / length : glm::vec3(0.0f);
}

void Missile::fixedUpdate() {
    Transform& t = transform();
    const glm::vec3 position = t.position();
    const bool onTarget = samePoint(position, targetLocation);
    // A debug line, kept off the console.
    if (onTarget) Log::debug("missile stopped");
    if (!move) return;
    const float dt = Time::deltaTime();
    flightTime_ += dt;
    if (flightTime_ >= kFlightSeconds) {
        Log::debug("missile touched nothing; removed");
        scene().destroy(&gameObject());
        return;
    }
    const float step = speed * dt;
    if (onTarget) passedTarget_ = true;
    if (passedTarget_) {
        t.setPosition(position + direction * step);
    } else {
        t.setPosition(moveTowards(position, targetLocation, step));
    }
}

void Missile::onTriggerEnter(Collider& other) {
    if (other.gameObject().name().find("missile") != std::string::npos) return;
    scene().destroy(&gameObject());
}

}  // namespace orbiclast
