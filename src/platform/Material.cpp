#include "platform/Material.h"

#include <algorithm>

namespace orbiclast {

Material::Material(std::shared_ptr<Shader> shader)
    : shader_(shader ? std::move(shader) : Shader::find("Standard")),
      state_(shader_->renderState()) {}

Material::Material(const std::string& shaderName) : Material(Shader::find(shaderName)) {}

void Material::setShader(std::shared_ptr<Shader> shader) {
    shader_ = shader ? std::move(shader) : Shader::find("Standard");
    state_ = shader_->renderState();
    ++version_;
}

float Material::getFloat(const std::string& name) const {
    if (auto v = props_.findFloat(name)) return *v;
    return shader_->defaults().findFloat(name).value_or(0.0f);
}

int Material::getInt(const std::string& name) const {
    if (auto v = props_.findInt(name)) return *v;
    return shader_->defaults().findInt(name).value_or(0);
}

glm::vec4 Material::getVector(const std::string& name) const {
    if (auto v = props_.findVector(name)) return *v;
    return shader_->defaults().findVector(name).value_or(glm::vec4(0.0f));
}

std::shared_ptr<Texture> Material::getTexture(const std::string& name) const {
    if (auto t = props_.findTexture(name)) return t;
    return shader_->defaults().findTexture(name);
}

bool Material::hasProperty(const std::string& name) const {
    return props_.has(name) || shader_->defaults().has(name);
}

bool Material::isKeywordName(const std::string& name) {
    return !name.empty() && !(name[0] >= '0' && name[0] <= '9') &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

bool Material::enableKeyword(const std::string& name) {
    if (!isKeywordName(name)) return false;
    const auto it = std::lower_bound(keywords_.begin(), keywords_.end(), name);
    if (it == keywords_.end() || *it != name) {
        keywords_.insert(it, name);
        ++version_;
    }
    return true;
}

void Material::disableKeyword(const std::string& name) {
    const auto it = std::lower_bound(keywords_.begin(), keywords_.end(), name);
    if (it == keywords_.end() || *it != name) return;
    keywords_.erase(it);
    ++version_;
}

bool Material::isKeywordEnabled(const std::string& name) const {
    return std::binary_search(keywords_.begin(), keywords_.end(), name);
}

std::shared_ptr<Material> Material::instantiate(const Material& source) {
    auto copy = std::make_shared<Material>(source);
    copy->setName(source.name() + " (Instance)");
    return copy;
}

}  // namespace orbiclast
