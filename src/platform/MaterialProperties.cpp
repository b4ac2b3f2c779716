#include "platform/MaterialProperties.h"

namespace orbiclast {

std::optional<float> MaterialProperties::findFloat(const std::string& name) const {
    if (auto it = floats_.find(name); it != floats_.end()) return it->second;
    if (auto it = ints_.find(name); it != ints_.end()) return static_cast<float>(it->second);
    return std::nullopt;
}

std::optional<int> MaterialProperties::findInt(const std::string& name) const {
    if (auto it = ints_.find(name); it != ints_.end()) return it->second;
    if (auto it = floats_.find(name); it != floats_.end()) return static_cast<int>(it->second);
    return std::nullopt;
}

std::optional<glm::vec4> MaterialProperties::findVector(const std::string& name) const {
    if (auto it = vectors_.find(name); it != vectors_.end()) return it->second;
    return std::nullopt;
}

std::shared_ptr<Texture> MaterialProperties::findTexture(const std::string& name) const {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    return nullptr;
}

bool MaterialProperties::has(const std::string& name) const {
    return floats_.count(name) || ints_.count(name) || vectors_.count(name) ||
           findTexture(name) != nullptr;
}

void MaterialProperties::clear() {
    floats_.clear();
    ints_.clear();
    vectors_.clear();
    textures_.clear();
}

}  // namespace orbiclast
