#pragma once

#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Texture.h"

namespace orbiclast {

// Named float, integer, vector and texture values: the property bag of materials, shader
// defaults and shader globals. A float read of an integer property (and the reverse) converts,
// since shader code does not care which one was written.
class MaterialProperties {
public:
    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    void setInt(const std::string& name, int value) { ints_[name] = value; }
    void setVector(const std::string& name, const glm::vec4& value) { vectors_[name] = value; }
    void setTexture(const std::string& name, std::shared_ptr<Texture> texture) {
        textures_[name] = std::move(texture);
    }

    std::optional<float> findFloat(const std::string& name) const;
    std::optional<int> findInt(const std::string& name) const;
    std::optional<glm::vec4> findVector(const std::string& name) const;
    // Null when absent (a property set to null counts as absent).
    std::shared_ptr<Texture> findTexture(const std::string& name) const;

    bool has(const std::string& name) const;
    void clear();

    const std::map<std::string, float>& floats() const { return floats_; }
    const std::map<std::string, int>& ints() const { return ints_; }
    const std::map<std::string, glm::vec4>& vectors() const { return vectors_; }
    const std::map<std::string, std::shared_ptr<Texture>>& textures() const { return textures_; }

private:
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, glm::vec4> vectors_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace orbiclast
