#include "procgen/ProcgenMaterials.h"

#include <glm/vec4.hpp>

#include "platform/Shader.h"

namespace orbiclast {
namespace {

ShaderRef waterOceanGrassShader() {
    if (!Shader::exists(ProcgenMaterials::kWaterOceanGrassShader)) {
        auto shader = std::make_shared<Shader>(ProcgenMaterials::kWaterOceanGrassShader, "terrain");
        shader->defaults().setVector("_OceanColor", glm::vec4(0.05f, 0.16f, 0.42f, 1.0f));
        shader->defaults().setVector("_WaterColor", glm::vec4(0.16f, 0.48f, 0.78f, 1.0f));
        shader->defaults().setVector("_GrassColor", glm::vec4(0.24f, 0.62f, 0.22f, 1.0f));
        shader->defaults().setFloat("WaterLevel", ProcgenMaterials::kWaterLevel);
        shader->defaults().setFloat("GrassLevel", ProcgenMaterials::kGrassLevel);
        Shader::registerShader(shader);
    }
    return Shader::find(ProcgenMaterials::kWaterOceanGrassShader);
}

}  // namespace

MaterialRef ProcgenMaterials::load(const std::string& name) {
    if (name != kWaterOceanGrass) return nullptr;
    auto material = std::make_shared<Material>(waterOceanGrassShader());
    material->setName(kWaterOceanGrass);
    material->setFloat("WaterLevel", kWaterLevel);
    material->setFloat("GrassLevel", kGrassLevel);
    return material;
}

}  // namespace orbiclast
