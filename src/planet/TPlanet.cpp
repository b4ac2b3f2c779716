#include "planet/TPlanet.h"

#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

void TPlanet::start() {
    initializePlanet();
    drawPlanet();
}

void TPlanet::initializePlanet() {
    planet = Planet();
    planet.index = 0;
    planet.randomizeShape();
}

void TPlanet::drawPlanet() {
    auto* renderer = gameObject().getComponent<MeshRenderer>();
    material = renderer ? renderer->material() : nullptr;
    if (material) {
        const auto index = static_cast<size_t>(planet.index);
        if (index < planetTextures.size())
            material->setTexture("Planet_texture", planetTextures[index]);
        material->setFloat("ContinentShape", planet.continentType);
        const auto tile = static_cast<float>(planet.tile);
        material->setVector("Tiling", {tile, tile, 0.0f, 0.0f});
    }
    if (Transform* ring = transform().getChild(0))
        ring->gameObject().setActive(PlanetList::has(planet.index, &PlanetDescriptor::ring));
}

void TPlanet::update() {
    planet.water += 10;
    planet.oxygen += 10;
    const float water = static_cast<float>(planet.water);
    const float maxWater = static_cast<float>(planet.maxWater);
    const float level = (water * -2.0f) / maxWater + 1.0f;
    if (material) {
        material->setFloat("WaterLevel", level);
        material->setFloat("GrassLevel", level);
    }
}

}  // namespace orbiclast
