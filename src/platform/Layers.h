#pragma once

#include <cstdint>
#include <string_view>

namespace orbiclast {

// Named render/physics layers. Culling masks and ray casts select layers by bit. "Default" and
// "UI" are the engine's; a game names the layers it uses with `setName` at start-up.
class Layers {
public:
    static constexpr int kDefault = 0;
    static constexpr int kUi = 5;
    static constexpr int kCount = 32;
    // Layers seen by ray casts unless a caller asks for others.
    static constexpr uint32_t kDefaultRaycastMask = ~(1u << kUi);

    static int nameToLayer(std::string_view name);   // -1 when unknown
    static std::string_view layerToName(int layer);  // "" when unnamed
    // Names `layer` (0..kCount-1; others are ignored), replacing an earlier name; a name given
    // to another layer is taken from it.
    static void setName(int layer, std::string_view name);
    static constexpr uint32_t mask(int layer) { return 1u << layer; }
};

}  // namespace orbiclast
