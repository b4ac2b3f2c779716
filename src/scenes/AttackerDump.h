#pragma once

#include <nlohmann/json_fwd.hpp>

namespace orbiclast {

class Scene;

// The live attackers for --dump-state: [{"kind": "ship", "state": "flying" | "circling",
// "position", "destination", "angle", "line"} | {"kind": "skull", "state": "flying" | "beam" |
// "morph", "position", "destination", "beamLeft", "morphLeft", "line"}].
void addAttackerState(const Scene& scene, nlohmann::ordered_json& out);
// Sharing: "share": {"lastCapture", "lastError", "lastResult", "lastTarget", "lastFailure",
// "notice", "presses", "answers", "dialogOpen", "nameImageShown", "clip"}.
void addShareState(const Scene& scene, nlohmann::ordered_json& out);

}  // namespace orbiclast
