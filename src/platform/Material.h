#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MaterialProperties.h"
#include "platform/Shader.h"

namespace orbiclast {

// A shader plus the named values it draws with. Reads fall back to the shader's defaults and
// then to zero (a null texture), so a read never fails. Materials are shared by the renderers
// that hold them; `Renderer::material()` gives a renderer its own copy to edit.
class Material {
public:
    // A null shader means "Standard".
    explicit Material(std::shared_ptr<Shader> shader = nullptr);
    explicit Material(const std::string& shaderName);
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    // Takes the new shader's render state; properties are kept.
    void setShader(std::shared_ptr<Shader> shader);

    void setFloat(const std::string& name, float value) { properties().setFloat(name, value); }
    void setInt(const std::string& name, int value) { properties().setInt(name, value); }
    void setVector(const std::string& name, const glm::vec4& value) {
        properties().setVector(name, value);
    }
    void setColor(const std::string& name, const glm::vec4& value) {
        properties().setVector(name, value);
    }
    void setTexture(const std::string& name, std::shared_ptr<Texture> texture) {
        properties().setTexture(name, std::move(texture));
    }
    float getFloat(const std::string& name) const;
    int getInt(const std::string& name) const;
    glm::vec4 getVector(const std::string& name) const;
    glm::vec4 getColor(const std::string& name) const { return getVector(name); }
    std::shared_ptr<Texture> getTexture(const std::string& name) const;
    // True when the material or its shader defaults carry the name.
    bool hasProperty(const std::string& name) const;

    // "_Color" and "_MainTex", the names most shaders read.
    glm::vec4 color() const { return getVector("_Color"); }
    void setColor(const glm::vec4& value) { setVector("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return getTexture("_MainTex"); }
    void setMainTexture(std::shared_ptr<Texture> texture) {
        setTexture("_MainTex", std::move(texture));
    }

    RenderState& renderState() {
        ++version_;
        return state_;
    }
    const RenderState& renderState() const { return state_; }
    int renderQueue() const { return state_.queue; }
    void setRenderQueue(int queue) { renderState().queue = queue; }

    // Keywords: each one on is defined (`#define NAME`) when the material's program is built,
    // so a feature the material leaves off costs nothing per pixel. Every set of keywords in
    // use is a program of its own, built on first use. Names are identifiers of capitals,
    // digits and underscores; any other name is refused (false).
    bool enableKeyword(const std::string& name);
    void disableKeyword(const std::string& name);
    bool setKeyword(const std::string& name, bool on) {
        if (on) return enableKeyword(name);
        disableKeyword(name);
        return true;
    }
    bool isKeywordEnabled(const std::string& name) const;
    // True for a name keywords may have.
    static bool isKeywordName(const std::string& name);
    // Sorted.
    const std::vector<std::string>& keywords() const { return keywords_; }

    // The material's own values only (no shader defaults).
    const MaterialProperties& properties() const { return props_; }
    MaterialProperties& properties() {
        ++version_;
        return props_;
    }

    // Changes with every edit (any non-const access counts as one), so a drawing kept from
    // an earlier frame can tell that it is out of date.
    uint64_t version() const { return version_; }

    // A copy named "<name> (Instance)", as `Renderer::material()` makes.
    static std::shared_ptr<Material> instantiate(const Material& source);

private:
    std::string name_ = "Material";
    std::shared_ptr<Shader> shader_;
    RenderState state_;
    MaterialProperties props_;
    std::vector<std::string> keywords_;
    uint64_t version_ = 0;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace orbiclast
