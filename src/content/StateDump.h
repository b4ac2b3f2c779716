#pragma once

#include <string>

namespace orbiclast {

class Scene;

// A JSON summary of the running game, for scripted checks (--dump-state):
// {"planet": {"index", "name"}, "quality", "isSkull", "amountOfReloads", "selectedTool",
//  "markers": [{"name", "position": [x, y, z]}], "mesh": {"vertices", "maxDisplacement",
//  "greenVertices"}, "camera": {"position", "eulerAngles", "pivotEulerAngles"}}.
std::string dumpGameState(const Scene& scene);

}  // namespace orbiclast
