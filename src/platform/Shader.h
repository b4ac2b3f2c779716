#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/MaterialProperties.h"

namespace orbiclast {

enum class BlendMode { Opaque, Alpha, Additive, Premultiplied };
enum class CullMode { Back, Front, Off };

// Render queues: lower queues draw first. Queues from kTransparentQueueStart on are sorted back
// to front (by the camera's transparency sort mode); the others are drawn as they come.
namespace RenderQueue {
constexpr int kBackground = 1000;
constexpr int kGeometry = 2000;
constexpr int kAlphaTest = 2450;
constexpr int kTransparentQueueStart = 2500;
constexpr int kTransparent = 3000;
constexpr int kOverlay = 4000;
}  // namespace RenderQueue

// Fixed-function state a material draws with; each material starts with its shader's.
// Front faces wind clockwise as seen from the camera (the outward side of the normals
// `Mesh::recalculateNormals` computes).
struct RenderState {
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    bool zTest = true;
    CullMode cull = CullMode::Back;
    int queue = RenderQueue::kGeometry;
};

// A named shader: the GLSL program it runs (assets/shaders/<program>.glsl, compiled by the
// renderer on first use), its default render state and default property values. Shaders are
// registered once and looked up by name (a game registers its own); the built-in set is:
//   "Unlit/Texture"            program "unlit", opaque: _MainTex * _Color * vertex colour
//   "Unlit/Transparent"        program "unlit", alpha blended, no depth write
//   "Sprites/Default"          program "unlit", alpha blended, both faces
//   "Particles/Alpha Blended"  program "unlit", alpha blended, both faces
//   "Particles/Additive"       program "unlit", additive, both faces
//   "Standard"                 program "standard", lit (one sun light + ambient): _MainTex,
//                              _Color, _Glossiness, _EmissionColor
//   "Standard/Transparent"     program "standard", alpha blended
//   "Skybox/Stars"             program "stars", procedural star field behind everything
//   "UI/Default"               program "ui", screen-space quads of the UI pass
class Shader {
public:
    Shader(std::string name, std::string program, RenderState state = {});

    const std::string& name() const { return name_; }
    const std::string& program() const { return program_; }
    const RenderState& renderState() const { return state_; }
    // Values used when a material has no property of that name (after the material, before
    // the globals).
    MaterialProperties& defaults() { return defaults_; }
    const MaterialProperties& defaults() const { return defaults_; }

    // Looks a shader up by name; an unknown name is logged once and gives "Standard".
    static std::shared_ptr<Shader> find(const std::string& name);
    static bool exists(const std::string& name);
    // Adds or replaces a shader by its name.
    static void registerShader(std::shared_ptr<Shader> shader);
    static std::vector<std::string> names();

    // Properties every material sees when neither it nor its shader has the name (for
    // example the damage texture the planet samples).
    static MaterialProperties& globals();
    static void setGlobalTexture(const std::string& name, std::shared_ptr<Texture> texture) {
        globals().setTexture(name, std::move(texture));
    }
    static void setGlobalVector(const std::string& name, const glm::vec4& value) {
        globals().setVector(name, value);
    }
    static void setGlobalFloat(const std::string& name, float value) {
        globals().setFloat(name, value);
    }

private:
    std::string name_;
    std::string program_;
    RenderState state_;
    MaterialProperties defaults_;
};

using ShaderRef = std::shared_ptr<Shader>;

}  // namespace orbiclast
