#include "assets/GameRegistry.h"

#include <glm/vec4.hpp>
#include <mutex>

#include "platform/Layers.h"
#include "platform/Shader.h"
#include "platform/Texture.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

ShaderRef make(const char* name, const char* program, RenderState state) {
    auto s = std::make_shared<Shader>(name, program, state);
    s->defaults().setVector("_Color", glm::vec4(1.0f));
    return s;
}

void registerAll() {
    Layers::setName(EffectsController::kDeformationLayer, EffectsController::deformationLayer);

    auto planet = make("Planet", "planet", RenderState{});
    planet->defaults().setVector("Tiling", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
    planet->defaults().setInt("is_earth", 0);
    planet->defaults().setFloat("ContinentShape", 0.0f);
    // Identity marker mapping over the unit square: a scene sets the real one.
    planet->defaults().setVector("_MarkerMap", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
    planet->defaults().setVector("_MarkerRect", glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // No damage drawn yet: nothing to mix in.
    planet->defaults().setTexture("_DamageTex", Texture2D::blackTexture());
    planet->defaults().setVector("_CoreColor", glm::vec4(1.0f, 0.42f, 0.08f, 1.0f));
    Shader::registerShader(planet);

    RenderState ring{BlendMode::Alpha, false, true, CullMode::Off, RenderQueue::kTransparent};
    Shader::registerShader(make("Ring", "ring", ring));

    RenderState glow{BlendMode::Additive, false, true, CullMode::Back,
                     RenderQueue::kTransparent + 10};
    auto atmosphere = make("Atmosphere", "atmosphere", glow);
    atmosphere->defaults().setFloat("Vector1_A4FFD37B", 0.0f);
    atmosphere->defaults().setVector("_Color", glm::vec4(0.35f, 0.6f, 1.0f, 1.0f));
    Shader::registerShader(atmosphere);

    // Blast marks: drawn as sprites are, but round on the globe wherever they lie.
    Shader::registerShader(
        make("Marker/Round", "marker", Shader::find("Sprites/Default")->renderState()));

    // The cloud shell: its look per planet comes from the planet renderer.
    RenderState shell{BlendMode::Alpha, false, true, CullMode::Back, RenderQueue::kTransparent};
    auto clouds = make("Clouds", "clouds", shell);
    clouds->defaults().setVector("_CloudShape", glm::vec4(0.0f));
    Shader::registerShader(clouds);
}

}  // namespace

void registerGameShadersAndLayers() {
    static std::once_flag once;
    std::call_once(once, registerAll);
}

}  // namespace orbiclast
