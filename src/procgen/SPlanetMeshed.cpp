#include "procgen/SPlanetMeshed.h"

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "procgen/ProcgenMaterials.h"

namespace orbiclast {

const std::array<glm::vec3, SPlanetMeshed::kFaceCount> SPlanetMeshed::kDirections = {
    glm::vec3{0, 1, 0}, glm::vec3{0, -1, 0}, glm::vec3{-1, 0, 0},
    glm::vec3{1, 0, 0}, glm::vec3{0, 0, 1},  glm::vec3{0, 0, -1}};

bool SPlanetMeshed::whichShader(const glm::vec3& /*worldPosition*/) const {
    return true;
}

void SPlanetMeshed::onValidate() {
    Initialize();
    GenerateMesh();
}

void SPlanetMeshed::Initialize() {
    for (size_t i = 0; i < kFaceCount; ++i) {
        if (!meshFilters[i]) {
            MaterialRef material = ProcgenMaterials::load(ProcgenMaterials::kWaterOceanGrass);
            if (!material) {
                Log::error(std::string("the material ") + ProcgenMaterials::kWaterOceanGrass +
                           " is missing; the cube sphere has no faces");
                return;
            }
            // Made at the scene root, then parented keeping that world placement.
            GameObject* face = scene().createObject("mesh");
            face->transform().setParent(&transform(), true);
            face->addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
            auto* filter = face->addComponent<MeshFilter>();
            filter->setSharedMesh(std::make_shared<Mesh>("mesh"));
            meshFilters[i] = filter;
        }
        terrainFaces[i] = TerrainFace(meshFilters[i]->sharedMesh(), resolution, kDirections[i]);
    }
}

void SPlanetMeshed::GenerateMesh() {
    for (TerrainFace& face : terrainFaces) face.ConstructMesh();
}

}  // namespace orbiclast
