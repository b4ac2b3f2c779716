#include "platform/Light.h"

#include <glm/geometric.hpp>

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Scene.h"
#include "platform/Transform.h"

namespace orbiclast {
namespace {
glm::vec4& ambient() {
    static glm::vec4 a{0.08f, 0.09f, 0.12f, 1.0f};
    return a;
}
std::shared_ptr<Material>& skyboxMaterial() {
    static std::shared_ptr<Material> m = std::make_shared<Material>("Skybox/Stars");
    return m;
}
}  // namespace

glm::vec3 Light::direction() const {
    return transform().forward();
}

Light* Light::sun(const Scene& scene) {
    for (Light* l : scene.findObjectsOfType<Light>()) {
        if (l->type == Type::Directional && l->isActiveAndEnabled()) return l;
    }
    return nullptr;
}

glm::vec4 RenderSettings::ambientLight() {
    return ambient();
}
void RenderSettings::setAmbientLight(const glm::vec4& color) {
    ambient() = color;
}
glm::vec3 RenderSettings::defaultSunDirection() {
    return glm::normalize(glm::vec3(0.5f, -0.4f, 0.75f));
}

std::shared_ptr<Material> RenderSettings::skybox() {
    return skyboxMaterial();
}
void RenderSettings::setSkybox(std::shared_ptr<Material> material) {
    skyboxMaterial() = std::move(material);
}

}  // namespace orbiclast
