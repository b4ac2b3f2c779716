#pragma once

#include "app/ReplayScript.h"

namespace orbiclast {

class Engine;

// A replay's select and click verbs on the game running in `engine`: select picks a tool by
// name or by label ("ice laser" for ICE_LASER, in any case), click presses a button by name
// or label. `engine` must outlive the targets.
ReplayTargets gameReplayTargets(Engine& engine);

}  // namespace orbiclast
