#pragma once

#include "assets/SoundLibrary.h"

namespace orbiclast {

class Scene;

// Adds the two sound objects every game scene carries: "SoundEffects" (the clip table, a main
// source and the looping laser source) and "BackgroundMusic" (the music loop, started at once).
// When single instances from an earlier scene exist, the new objects remove themselves.
void addSoundObjects(Scene& scene, const SoundSet& sounds);

}  // namespace orbiclast
