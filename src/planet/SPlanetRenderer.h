#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"
#include "state/GameInstance.h"

namespace orbiclast {

class Material;
class Texture;

// Makes the planet object look like the selected catalogue entry: texture and material values,
// Saturn's ring (child 0) only for Saturn, the quality mesh (handed to the crater deformation
// as its new base), and the cloud layer (child 1). Driven by the scene initializer; the clouds
// also by the skull.
class SPlanetRenderer : public Component {
public:
    std::vector<std::shared_ptr<Texture>> planetTextures;  // by planet id, 13 entries
    MeshRef lowQualityMesh;
    MeshRef highQualityMesh;
    float waterRotationSpeed = 0.55f;

    void start() override;
    // Applies GameInstance.selectedPlanet to the material and the ring child.
    void drawPlanet();
    // "high" selects the high-quality mesh and turns the parent by -90 degrees about its own
    // vertical axis; any other value the low one and +90.
    void setQuality(const std::string& quality);
    void hideClouds();
    // The cloud layer's tint and opacity on each planet (index as in the planet list).
    static glm::vec4 cloudLook(int index);
    void showClouds();

    Material* material = nullptr;  // the planet's own instance, taken on every draw
    std::shared_ptr<Texture> planetTexture;

private:
    GameInstance& gameInstance = GameInstance::getInstance();
};

}  // namespace orbiclast
