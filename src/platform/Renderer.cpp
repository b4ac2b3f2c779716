#include "platform/Renderer.h"

#include <algorithm>
#include <glm/mat4x4.hpp>

#include "platform/GameObject.h"
#include "platform/Transform.h"

namespace orbiclast {

const MaterialRef& Renderer::sharedMaterial() const {
    static const MaterialRef kNone;
    return materials_.empty() ? kNone : materials_.front();
}

void Renderer::setSharedMaterial(MaterialRef material) {
    if (materials_.empty()) materials_.resize(1);
    materials_[0] = std::move(material);
    instanced_ = false;
    renderStateChanged();
}

void Renderer::setSharedMaterials(std::vector<MaterialRef> materials) {
    materials_ = std::move(materials);
    instanced_ = false;
    renderStateChanged();
}

bool Renderer::setAddedKeyword(const std::string& name) {
    if (!name.empty() && !Material::isKeywordName(name)) return false;
    if (name == addedKeyword_) return true;
    addedKeyword_ = name;
    renderStateChanged();
    return true;
}

void Renderer::setSphereImpostor(float radius) {
    radius = radius > 0.0f ? radius : 0.0f;
    if (radius == sphereImpostor_) return;
    sphereImpostor_ = radius;
    renderStateChanged();
}

Material* Renderer::material() {
    return materials().front().get();
}

const std::vector<MaterialRef>& Renderer::materials() {
    if (materials_.empty()) materials_.push_back(nullptr);
    if (!instanced_) {
        for (auto& m : materials_) {
            m = Material::instantiate(m ? *m : *defaultMaterial());
        }
        instanced_ = true;
        renderStateChanged();
    }
    return materials_;
}

Material& Renderer::materialForSlot(int slot) const {
    for (int i = std::min<int>(slot, static_cast<int>(materials_.size()) - 1); i >= 0; --i) {
        if (materials_[static_cast<size_t>(i)]) return *materials_[static_cast<size_t>(i)];
    }
    return *defaultMaterial();
}

MaterialRef Renderer::materialRefForSlot(int slot) const {
    for (int i = std::min<int>(slot, static_cast<int>(materials_.size()) - 1); i >= 0; --i) {
        if (materials_[static_cast<size_t>(i)]) return materials_[static_cast<size_t>(i)];
    }
    return defaultMaterial();
}

MaterialRef Renderer::defaultMaterial() const {
    static const MaterialRef kDefault = [] {
        auto m = std::make_shared<Material>("Standard");
        m->setName("Default-Material");
        return m;
    }();
    return kDefault;
}

Bounds Renderer::worldBounds() const {
    const glm::vec3 p = transform().position();
    return Bounds{p, p};
}

Bounds transformBounds(const Bounds& local, const glm::mat4& m) {
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner((i & 1) ? local.max.x : local.min.x,
                               (i & 2) ? local.max.y : local.min.y,
                               (i & 4) ? local.max.z : local.min.z);
        const glm::vec3 w = glm::vec3(m * glm::vec4(corner, 1.0f));
        if (i == 0) {
            out.min = out.max = w;
        } else {
            out.min = glm::min(out.min, w);
            out.max = glm::max(out.max, w);
        }
    }
    return out;
}

}  // namespace orbiclast
