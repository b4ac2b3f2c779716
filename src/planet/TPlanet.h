#pragma once

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "state/Planet.h"

namespace orbiclast {

class Material;
class Texture;

// A stand-alone textured planet with a Planet record of its own (not the selected planet):
// it fills water and oxygen every frame and shows the falling water level on its material.
class TPlanet : public Component {
public:
    std::vector<std::shared_ptr<Texture>> planetTextures;  // by planet id, set by the scene
    Planet planet;

    void start() override;
    void update() override;
    void initializePlanet();
    void drawPlanet();

private:
    Material* material = nullptr;
};

}  // namespace orbiclast
