#include "platform/Layers.h"

namespace orbiclast {
namespace {
struct Named {
    int layer;
    std::string_view name;
};
constexpr Named kNames[] = {
    {Layers::kDefault, "Default"}, {Layers::kUi, "UI"}, {Layers::kDeformation, "deformation"}};
}  // namespace

int Layers::nameToLayer(std::string_view name) {
    for (const auto& n : kNames) {
        if (n.name == name) return n.layer;
    }
    return -1;
}

std::string_view Layers::layerToName(int layer) {
    for (const auto& n : kNames) {
        if (n.layer == layer) return n.name;
    }
    return {};
}

}  // namespace orbiclast
