#include "tools/Explosion.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtx/quaternion.hpp>

#include "audio/SoundEffects.h"
#include "camera/CameraShake.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "state/ComfortSettings.h"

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
    liftToSurface();
    fitScreen();
    const glm::vec3 p = transform().position();
    const float length = glm::length(p);
    if (length > 1e-4f) {
        transform().setRotation(glm::rotation(glm::vec3(0.0f, 0.0f, 1.0f), p / length));
    }
}

void Explosion::liftToSurface() {
    const GameObject* planet = scene().findWithTag("hole_maker");
    const Camera* camera = Camera::main(scene());
    if (!planet || !camera) return;
    const glm::vec3 centre = planet->transform().position();
    const float radius = planet->transform().lossyScale().x;
    const glm::vec3 p = transform().position();
    if (!(radius > 0.0f) || glm::distance(p, centre) >= radius) return;
    // Where the line from the camera to the blast first meets the sphere.
    const glm::vec3 eye = camera->transform().position();
    const glm::vec3 d = p - eye;
    const float length = glm::length(d);
    if (!(length > 1e-6f)) return;
    const glm::vec3 u = d / length;
    const glm::vec3 m = eye - centre;
    const float b = glm::dot(m, u);
    const float disc = b * b - (glm::dot(m, m) - radius * radius);
    if (disc < 0.0f) return;
    const glm::vec3 entry = eye + u * (-b - std::sqrt(disc));
    transform().setPosition(centre + (entry - centre) * 1.1f);
}

void Explosion::fitScreen() {
    if (!(screenShare > 0.0f) || !(reach > 0.0f)) return;
    const Camera* camera = Camera::main(scene());
    if (!camera) return;
    const glm::vec3 p = transform().position();
    const float scale = transform().lossyScale().x;
    const glm::vec3 a = camera->worldToScreenPoint(p);
    const glm::vec3 b = camera->worldToScreenPoint(p + camera->transform().up() * (reach * scale));
    if (a.z <= 0.0f || b.z <= 0.0f) return;
    const float shown = 2.0f * glm::length(glm::vec2(b - a));
    const float wanted =
        screenShare * static_cast<float>(std::min(Screen::width(), Screen::height()));
    if (!(shown > 0.0f)) return;
    growth_ = std::clamp(wanted / shown, 1.0f, kMaxGrowth);
    if (growth_ <= 1.0f) return;
    transform().setLocalScale(transform().localScale() * growth_);
    for (ParticleSystem* ps : gameObject().getComponentsInChildren<ParticleSystem>()) {
        ps->main.startSize = {ps->main.startSize.min * growth_, ps->main.startSize.max * growth_};
        ps->main.startSpeed = {ps->main.startSpeed.min * growth_,
                               ps->main.startSpeed.max * growth_};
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
