#include "tools/IceLaser.h"

#include "audio/SoundEffects.h"

namespace orbiclast {

void IceLaser::playStart(SoundEffects& sounds) {
    sounds.playIceLaserForced();
}

void IceLaser::playHit(SoundEffects& sounds) {
    sounds.playIceLaser();
}

}  // namespace orbiclast
