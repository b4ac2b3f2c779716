#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

#include "platform/Component.h"

namespace orbiclast {

class Scene;
class Material;

// A light source. The lit shaders use one sun: the first enabled directional light on an
// active object (its light travels along the object's +z). Without one they light from a
// fixed default direction.
class Light : public Component {
public:
    enum class Type { Directional, Point };

    Type type = Type::Directional;
    glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;

    // World direction the light travels in.
    glm::vec3 direction() const;

    static Light* sun(const Scene& scene);
};

// Scene-wide lighting and background values the renderer reads every frame.
class RenderSettings {
public:
    static glm::vec4 ambientLight();
    static void setAmbientLight(const glm::vec4& color);
    // Light direction used when the scene has no sun.
    static glm::vec3 defaultSunDirection();
    // Drawn behind everything by cameras that clear to the skybox; the star field by default,
    // null for a plain background colour.
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> material);
};

}  // namespace orbiclast
