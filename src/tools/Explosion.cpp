#include "tools/Explosion.h"

#include "audio/SoundEffects.h"

namespace orbiclast {

void Explosion::start() {
    if (SoundEffects* sounds = SoundEffects::Instance()) sounds->playExplosion();
}

}  // namespace orbiclast
