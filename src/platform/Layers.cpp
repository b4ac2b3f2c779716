#include "platform/Layers.h"

#include <array>
#include <mutex>
#include <string>

namespace orbiclast {
namespace {
struct Names {
    std::mutex mutex;
    std::array<std::string, Layers::kCount> byLayer;
    Names() {
        byLayer[Layers::kDefault] = "Default";
        byLayer[Layers::kUi] = "UI";
    }
};
Names& names() {
    static Names n;
    return n;
}
}  // namespace

int Layers::nameToLayer(std::string_view name) {
    if (name.empty()) return -1;
    Names& n = names();
    std::lock_guard lock(n.mutex);
    for (int layer = 0; layer < kCount; ++layer) {
        if (n.byLayer[layer] == name) return layer;
    }
    return -1;
}

std::string_view Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    Names& n = names();
    std::lock_guard lock(n.mutex);
    // Names only change at start-up, so the view stays valid while the game runs.
    return n.byLayer[layer];
}

void Layers::setName(int layer, std::string_view name) {
    if (layer < 0 || layer >= kCount) return;
    Names& n = names();
    std::lock_guard lock(n.mutex);
    for (auto& other : n.byLayer) {
        if (other == name) other.clear();
    }
    n.byLayer[layer] = std::string(name);
}

}  // namespace orbiclast
