#pragma once

#include <string>

namespace orbiclast {

class Scene;

// A JSON summary of the running game, for scripted checks (--dump-state):
// {"planet": {"index", "name"}, "quality", "isSkull", "amountOfReloads", "selectedTool",
//  "markers": [{"name", "position": [x, y, z]}], "mesh": {"vertices", "maxDisplacement",
//  "greenVertices", "surfaceRadius" (the undeformed sphere craters are shaded against, 0 for
//  none)}, "camera": {"position", "eulerAngles", "pivotEulerAngles"},
//  "audio": the last sound operations, oldest first: [{"frame", "operation", "clip" (null for
//  the laser's own clip and stops), "source", "volumeScale", "started"}]}.
std::string dumpGameState(const Scene& scene);

}  // namespace orbiclast
