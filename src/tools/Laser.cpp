#include "tools/Laser.h"

#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

Laser::Laser() : gameInstance(&GameInstance::getInstance()) {}

void Laser::start() {
    takeLine();
    markers = findMarkers();
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        makeHole = holeMaker->getComponent<MakeHole>();
        countryFinder = holeMaker->getComponent<CountryFinder>();
    }
    soundEffects = SoundEffects::Instance();
    if (SoundEffects* sounds = soundEffects.get()) sounds->playLaserForced();
}

void Laser::update() {
    if (!held(soundEffects.get(), &SoundEffects::stopLaser)) return;
    Ray ray;
    RaycastHit hit;
    if (!castPointer(ray, hit)) return;
    const GameObject* target = hit.gameObject();
    if (!target) return;
    const bool onPlanet = contains(target->name(), "Planet");
    if (!onPlanet && !contains(target->name(), "multiplier")) return;
    if (SoundEffects* sounds = soundEffects.get()) sounds->playLaser();
    drawTo(hit.point);
    if (!onPlanet) return;

    const glm::vec2 m = EffectsController::mapToTexture(hit.textureCoord, gameInstance->quality);
    if (MakeHole* hole = makeHole.get()) hole->reMesh(ray.direction, hit, kDmgScale);
    if (CountryFinder* countries = countryFinder.get()) countries->createDmg(hit);
    DamageMarkers* plane = markers.get();
    if (!plane || !markerTemplate) return;
    const glm::vec3 p(m, 0.0f);
    if (layMarker(*plane, *markerTemplate, p, kMarkerSpacing, lastPosition)) lastPosition = p;
}

}  // namespace orbiclast
