#include "tools/Explosion.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "audio/SoundEffects.h"
#include "camera/CameraShake.h"
#include "state/ComfortSettings.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Services.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {

glm::vec4 dimmed(glm::vec4 c) {
    c.w *= Explosion::kReducedFlash;
    return c;
}

}  // namespace

void Explosion::dimFlashes(GameObject& root) {
    // The emitters have not emitted yet (that happens in their first update), so the colours
    // they start with are what every particle gets.
    for (ParticleSystem* ps : root.getComponentsInChildren<ParticleSystem>()) {
        const Material* m = ps->sharedMaterial().get();
        if (!m || m->renderState().blend != BlendMode::Additive) continue;
        ps->main.startColor = dimmed(ps->main.startColor);
    }
    for (Shockwave* wave : root.getComponentsInChildren<Shockwave>()) {
        wave->color = dimmed(wave->color);
    }
}

void Explosion::start() {
    if (playSound) {
        if (SoundEffects* sounds = SoundEffects::Instance()) sounds->playExplosion();
    }
    CameraShake::kick(scene(), shake);
    if (ComfortSettings::read(Services::settings()).reducedFlashes) dimFlashes(gameObject());
    const glm::vec3 p = transform().position();
    const float length = glm::length(p);
    if (length > 1e-4f) {
        transform().setRotation(glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), p / length));
    }
}

void Shockwave::update() {
    age_ += Time::deltaTime();
    const float t = std::clamp(age_ / std::max(seconds, 1e-3f), 0.0f, 1.0f);
    // Fast at first, like a pressure front that loses speed.
    const float grow = 1.0f - (1.0f - t) * (1.0f - t);
    transform().setLocalScale(glm::vec3(startScale + (endScale - startScale) * grow));
    if (auto* renderer = gameObject().getComponent<MeshRenderer>()) {
        if (t >= 1.0f) {
            renderer->setEnabled(false);
        } else if (Material* m = renderer->material()) {
            m->setColor({color.x, color.y, color.z, color.w * (1.0f - t)});
        }
    }
}

}  // namespace orbiclast
