#include "tools/WaterLaser.h"

#include "audio/SoundEffects.h"
#include "state/GameInstance.h"

namespace orbiclast {

void WaterLaser::playStart(SoundEffects& sounds) {
    sounds.playWaterLaserForced();
}

void WaterLaser::playHit(SoundEffects& sounds) {
    sounds.playWaterLaser();
}

void WaterLaser::placed(GameObject& marker) {
    if (gameInstance->isSkull) marker.transform().setLocalScale(kSkullScale);
}

}  // namespace orbiclast
