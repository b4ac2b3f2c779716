#pragma once

#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "state/GameInstance.h"

namespace orbiclast {

class Material;
class Texture;

// Makes the planet object look like the selected catalogue entry: texture and material values,
// the ring (child 0) only for a ringed planet, the quality mesh (handed to the crater deformation
// as its new base), and the cloud layer (child 1). Driven by the scene initializer; the clouds
// also by the skull.
//
// The cloud object holds the layer: its look (its material's colour, `_CloudShape` and map),
// its turn (the object's rotation about the planet's axis) and whether it shows (the object
// active). The planet's own pass draws it over the ground, which costs one texture read per
// pixel instead of a second blended shell over the globe; the shell's renderer stays off.
class SPlanetRenderer : public Component {
public:
    std::vector<std::shared_ptr<Texture>> planetTextures;  // by planet id, one per planet
    MeshRef lowQualityMesh;
    MeshRef highQualityMesh;
    float waterRotationSpeed = 0.55f;

    void start() override;
    // Hands the cloud layer's turn and visibility to the planet's material.
    void lateUpdate() override;
    // Applies GameInstance.selectedPlanet to the material and the ring child.
    void drawPlanet();
    // "high" selects the high-quality mesh and turns the parent by -90 degrees about its own
    // vertical axis; any other value the low one and +90.
    void setQuality(const std::string& quality);
    void hideClouds();
    void showClouds();

    // What the cloud layer shows on one planet, as its catalogue entry has it.
    using CloudLook = PlanetCloudLook;
    static CloudLook cloudLook(int index);  // planet id; no clouds for an unknown one
    // The cloud shell's radius over the planet's, as the scene makes it.
    static constexpr float kCloudShellScale = 1.015f;
    // The cloud layer's material: the look's values, `map`'s alpha read as cover.
    static MaterialRef cloudMaterial(std::shared_ptr<Texture> map);

    Material* material = nullptr;  // the planet's own instance, taken on every draw
    std::shared_ptr<Texture> planetTexture;

private:
    void applyClouds(bool force);
    // The ring's shadow on the globe, for a ringed planet only: the ring's axis, band and
    // texture handed to the planet's material.
    void applyRingShadow(bool ringed);

    GameInstance& gameInstance = GameInstance::getInstance();
    glm::vec4 cloudColor_{0.0f};
    float cloudTurn_ = -1.0f;
    bool cloudsShown_ = false;
};

}  // namespace orbiclast
