#pragma once

#include <nlohmann/json_fwd.hpp>

namespace orbiclast {

class Scene;

// `ui`: the window size and every visible button and label with its box in window pixels
// (top-left origin) and its font size in pixels, so a layout can be checked from outside.
void addUiState(const Scene& scene, nlohmann::ordered_json& out);

}  // namespace orbiclast
