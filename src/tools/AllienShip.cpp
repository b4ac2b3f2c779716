#include "tools/AllienShip.h"

#include <glm/geometric.hpp>

#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/LineRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Time.h"
#include "state/ComfortSettings.h"
#include "state/GameInstance.h"
#include "tools/EffectsController.h"
#include "tools/Explosion.h"

namespace orbiclast {
namespace {

constexpr float kTiny = 1e-6f;

void startParticles(GameObject* effect) {
    if (!effect) return;
    for (ParticleSystem* ps : effect->getComponentsInChildren<ParticleSystem>()) ps->play(false);
}

}  // namespace

AllienShip::AllienShip() : gameInstance(&GameInstance::getInstance()) {}

glm::vec3 AllienShip::beamDirection(const glm::vec3& p) {
    const glm::vec3 horizontal(-p.x, 0.0f, -p.z);
    if (glm::length(horizontal) > kTiny) return horizontal;
    if (glm::length(p) > kTiny) return -p;
    return glm::vec3(0.0f);
}

const LineRenderer* AllienShip::line() const {
    return lr.get();
}

Camera* AllienShip::mainCamera() {
    if (Camera* camera = camera_.get(); camera && camera->enabled()) return camera;
    camera_ = Camera::main(scene());
    return camera_.get();
}

void AllienShip::start() {
    lr = gameObject().getComponent<LineRenderer>();
    if (LineRenderer* line = lr.get()) {
        line->useWorldSpace = true;
        line->setPosition(0, transform().position());
        line->setPosition(1, transform().position());
    }
    const Camera* camera = mainCamera();
    if (GameObject* effect = endVFX.get(); effect && camera) {
        effect->transform().setLocalPosition(-0.1f * camera->transform().forward());
    }
    // The glow where the beam meets the planet is a flash too.
    if (GameObject* effect = endVFX.get();
        effect && ComfortSettings::read(Services::settings()).reducedFlashes) {
        Explosion::dimFlashes(*effect);
    }
    if (GameObject* parent = scene().findWithTag("DamagePrefabParent")) {
        markers = DamageMarkers::of(*parent);
    }
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        makeHole = holeMaker->getComponent<MakeHole>();
        countryFinder = holeMaker->getComponent<CountryFinder>();
    }
    soundEffects = SoundEffects::Instance();
}

void AllienShip::update() {
    if (isMovingTowardsPlanet) {
        moveTowardsPlanet();
    } else {
        shootAndRotate();
    }
}

void AllienShip::moveTowardsPlanet() {
    glm::vec3 p = transform().position();
    const glm::vec3 towards = movingDestination - p;
    const float left = glm::length(towards);
    if (left > kTiny) p += towards / left * (Time::deltaTime() * kSpeed);
    transform().setPosition(p);
    const glm::vec3 axisPoint(0.0f, p.y, 0.0f);
    if (glm::length(axisPoint - p) > kTiny) transform().lookAt(axisPoint, glm::vec3(0, 1, 0));
    if (glm::distance(movingDestination, p) < kArrival) {
        isMovingTowardsPlanet = false;
        startParticles(endVFX.get());
    }
}

void AllienShip::shootAndRotate() {
    const float a = Time::deltaTime() * kTurnRate;
    angle += a;
    transform().rotateAround(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f), -a);
    fireLaser();
    if (angle > kFullTurn) {
        if (SoundEffects* sounds = soundEffects.get()) sounds->stopLaser();
        scene().destroy(&gameObject());
    }
}

void AllienShip::fireLaser() {
    const glm::vec3 p = transform().position();
    const glm::vec3 direction = beamDirection(p);
    if (glm::length(direction) <= kTiny) return;
    const Ray ray(p, direction);
    const auto found = PhysicsWorld::of(scene()).raycast(ray);
    if (!found) return;
    const RaycastHit& hit = *found;
    const GameObject* target = hit.gameObject();
    if (!target || target->name().find("Planet") == std::string::npos) return;
    ++hittingFrames_;
    if (SoundEffects* sounds = soundEffects.get()) sounds->playLaser();
    const Camera* camera = mainCamera();
    if (GameObject* effect = endVFX.get(); effect && camera) {
        effect->transform().setPosition(hit.point - 0.1f * camera->transform().forward());
    }
    if (LineRenderer* line = lr.get()) {
        line->setPosition(0, p);
        line->setPosition(1, hit.point);
    }
    const glm::vec2 m = EffectsController::mapToTexture(hit.textureCoord, gameInstance->quality);
    if (MakeHole* hole = makeHole.get()) hole->reMesh(ray.direction, hit, kDmgScale);
    const glm::vec3 point(m, 0.0f);
    if (glm::distance(lastPosition, point) < kMarkerSpacing) return;
    DamageMarkers* plane = markers.get();
    if (!plane || !markerTemplate) return;
    plane->destroyWithin(point, kRemovalRadius, markerTemplate->name);
    plane->create(*markerTemplate, point);
    lastPosition = point;
    if (CountryFinder* countries = countryFinder.get()) countries->createDmg(hit);
}

}  // namespace orbiclast
