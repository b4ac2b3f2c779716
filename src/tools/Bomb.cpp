#include "tools/Bomb.h"

#include <glm/geometric.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace orbiclast {

void Bomb::setTargetLocation(const glm::vec3& target) {
    targetLocation = target;
    Transform& t = transform();
    const glm::vec3 position = t.position();
    // Facing from the target through the bomb: a point beyond it on that line.
    t.lookAt(position + (position - target), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 d = target - position;
    const float length = glm::length(d);
    direction = length > 0.0f ? d / length : glm::vec3(0.0f);
}

void Bomb::startMove() {
    move = true;
    if (Rigidbody* body = gameObject().getComponent<Rigidbody>()) {
        body->addForce(direction * speed, ForceMode::Force);
    }
}

void Bomb::fixedUpdate() {
    if (!move || arrived_) return;
    flightTime_ += Time::deltaTime();
    if (flightTime_ >= kFlightSeconds || glm::length(transform().position()) > kFarDistance) {
        Log::debug("bomb touched nothing; removed");
        scene().destroy(&gameObject());
    }
}

void Bomb::update() {
    if (arrived_ && !arrival_) scene().destroy(&gameObject());
}

void Bomb::onTriggerEnter(Collider& /*other*/) {
    Log::info("collided");
    if (Rigidbody* body = gameObject().getComponent<Rigidbody>())
        body->setVelocity(glm::vec3(0.0f));
    if (arrived_) return;
    arrived_ = true;
    for (ParticleSystem* fuse : gameObject().getComponentsInChildren<ParticleSystem>()) {
        fuse->stop(true, false);
    }
    if (spentMaterial) {
        if (auto* renderer = gameObject().getComponent<MeshRenderer>()) {
            renderer->setSharedMaterial(spentMaterial);
        }
    }
    if (arrivalEffect) {
        const Transform& t = transform();
        GameObject* effect = scene().instantiate(*arrivalEffect);
        effect->transform().setPosition(t.position());
        arrival_ = effect;
    }
}

}  // namespace orbiclast
