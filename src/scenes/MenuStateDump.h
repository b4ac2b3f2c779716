#pragma once

#include <nlohmann/json_fwd.hpp>

namespace orbiclast {

class Scene;

// The planet menu's part of the state dump: whether the sub-menu is open, the unlocked planets
// (sorted), one entry per sub-menu button, the panels, the quality label and the comfort
// settings.
nlohmann::ordered_json dumpMenuState(const Scene& scene);
// The advertising part: start-up, readiness and missed counts per kind, and the placement on
// screen (null when none).
nlohmann::ordered_json dumpAdsState(const Scene& scene);

}  // namespace orbiclast
