#include "tools/Repair.h"

#include "audio/SoundEffects.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "tools/EffectsController.h"

namespace orbiclast {

Repair::Repair() : gameInstance(&GameInstance::getInstance()) {}

void Repair::start() {
    takeLine();
    drawToOrigin();
    markers = findMarkers();
    soundEffects = SoundEffects::Instance();
    if (SoundEffects* sounds = soundEffects.get()) sounds->playNatureLaserForced();
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        makeHole = holeMaker->getComponent<MakeHole>();
    }
}

void Repair::playHit(SoundEffects& sounds) {
    sounds.playNatureLaser();
}

void Repair::update() {
    RaycastHit hit;
    if (!heldOnPlanet(soundEffects.get(), hit)) return;
    const glm::vec2 m = EffectsController::mapToTexture(hit.textureCoord, gameInstance->quality);
    if (MakeHole* hole = makeHole.get()) hole->fixMesh(hit);
    if (DamageMarkers* plane = markers.get()) {
        plane->destroyWithin(glm::vec3(m, 0.0f), kEraseRadius);
    }
}

}  // namespace orbiclast
