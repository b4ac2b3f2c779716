#include "tools/Beam.h"

#include <glm/geometric.hpp>

#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/LineRenderer.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "state/StrikeObserver.h"
#include "tools/EffectsController.h"

namespace orbiclast {

void Beam::awake() {
    strikeActionBegin(kind());
}

void Beam::onDestroy() {
    strikeActionEnd();
}

const LineRenderer* Beam::line() const {
    return lr.get();
}

void Beam::takeLine() {
    lr = gameObject().getComponent<LineRenderer>();
    if (LineRenderer* line = lr.get()) line->useWorldSpace = true;
}

void Beam::drawToOrigin() {
    if (LineRenderer* line = lr.get()) {
        line->setPosition(0, transform().position());
        line->setPosition(1, glm::vec3(0.0f));
    }
    const Camera* camera = mainCamera();
    if (GameObject* effect = endVFX.get(); effect && camera) {
        effect->transform().setLocalPosition(-0.1f * camera->transform().forward());
    }
}

bool Beam::castPointer(Ray& ray, RaycastHit& hit) {
    const Camera* camera = mainCamera();
    if (!camera) return false;
    ray = camera->screenPointToRay(Input::mousePosition());
    const auto found = PhysicsWorld::of(scene()).raycast(ray);
    if (!found) return false;
    hit = *found;
    return true;
}

void Beam::drawTo(const glm::vec3& hitPoint) {
    const Camera* camera = mainCamera();
    if (GameObject* effect = endVFX.get(); effect && camera) {
        effect->transform().setPosition(hitPoint - 0.1f * camera->transform().forward());
    }
    if (LineRenderer* line = lr.get()) {
        line->setPosition(0, transform().position());
        line->setPosition(1, hitPoint);
    }
}

Camera* Beam::mainCamera() {
    if (Camera* camera = camera_.get(); camera && camera->enabled()) return camera;
    camera_ = Camera::main(scene());
    return camera_.get();
}

DamageMarkers* Beam::findMarkers() {
    GameObject* parent = scene().findWithTag("DamagePrefabParent");
    return parent ? DamageMarkers::of(*parent) : nullptr;
}

GameObject* Beam::layMarker(DamageMarkers& markers, const Template& tmpl, const glm::vec3& point,
                            float spacing, const glm::vec3& lastPosition) {
    if (glm::distance(lastPosition, point) < spacing) return nullptr;
    markers.destroyWithin(point, kRemovalRadius, tmpl.name);
    return markers.create(tmpl, point);
}

bool Beam::held(SoundEffects* sounds, void (SoundEffects::*stop)()) {
    if (Input::getButtonUp("Fire1")) {
        scene().destroy(&gameObject());
        if (sounds) (sounds->*stop)();
        return false;
    }
    return Input::getButton("Fire1");
}

bool Beam::heldOnPlanet(SoundEffects* sounds, RaycastHit& hit) {
    if (!held(sounds, &SoundEffects::stopAudio)) return false;
    Ray ray;
    if (!castPointer(ray, hit)) return false;
    const GameObject* target = hit.gameObject();
    if (!target || target->name().find("Planet") == std::string::npos) return false;
    if (sounds) playHit(*sounds);
    drawTo(hit.point);
    return true;
}

MarkingBeam::MarkingBeam() : gameInstance(&GameInstance::getInstance()) {}

void MarkingBeam::start() {
    takeLine();
    drawToOrigin();
    markers = findMarkers();
    soundEffects = SoundEffects::Instance();
    if (SoundEffects* sounds = soundEffects.get()) playStart(*sounds);
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        countryFinder = holeMaker->getComponent<CountryFinder>();
    }
}

void MarkingBeam::update() {
    RaycastHit hit;
    if (!heldOnPlanet(soundEffects.get(), hit)) return;
    const glm::vec2 m = EffectsController::mapToTexture(hit.textureCoord, gameInstance->quality);
    DamageMarkers* plane = markers.get();
    if (!plane || !markerTemplate) return;
    GameObject* marker =
        layMarker(*plane, *markerTemplate, glm::vec3(m, 0.0f), markerSpacing(), lastPosition);
    if (!marker) return;
    placed(*marker);
    lastPosition = marker->transform().position();
    if (CountryFinder* countries = countryFinder.get()) countries->createDmg(hit);
}

}  // namespace orbiclast
