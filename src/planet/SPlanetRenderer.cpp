#include "planet/SPlanetRenderer.h"

#include "deformation/MakeHole.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "tools/DamageMarkers.h"

namespace orbiclast {

glm::vec4 SPlanetRenderer::cloudLook(int index) {
    switch (index) {
        case 2:
            return {1.0f, 1.0f, 1.0f, 0.9f};  // Earth's weather
        case 1:
            return {1.0f, 0.93f, 0.72f, 1.0f};  // Venus under its veil
        case 3:
            return {1.0f, 0.85f, 0.7f, 0.18f};  // thin Martian haze
        case 4:
            return {0.95f, 0.82f, 0.62f, 0.35f};  // the gas giants' banded haze
        case 5:
            return {1.0f, 0.92f, 0.75f, 0.3f};
        case 6:
            return {0.75f, 0.95f, 1.0f, 0.3f};
        case 7:
            return {0.6f, 0.75f, 1.0f, 0.35f};
        case 9:
        case 10:
            return {1.0f, 1.0f, 1.0f, 0.6f};  // made-up worlds keep some weather
        default:
            return {1.0f, 1.0f, 1.0f, 0.0f};  // airless: nothing to see
    }
}

void SPlanetRenderer::start() {
    // Markers are placed by the quality's mapping from the first frame on, also when the game
    // starts on "low" and no quality switch happens.
    DamageMarkers::applyQuality(gameInstance.quality);
    drawPlanet();
}

void SPlanetRenderer::drawPlanet() {
    const std::shared_ptr<Planet> planet = gameInstance.selectedPlanet;
    if (!planet) return;
    auto* renderer = gameObject().getComponent<MeshRenderer>();
    material = renderer ? renderer->material() : nullptr;
    const auto index = static_cast<size_t>(planet->index);
    if (index < planetTextures.size()) {
        planetTexture = planetTextures[index];
    } else {
        Log::warning("planet renderer: no texture for planet " + std::to_string(planet->index));
        planetTexture = nullptr;
    }
    if (material) {
        material->setTexture("Planet_texture", planetTexture);
        material->setInt("is_earth", planet->index == 2 ? 1 : 0);
    }
    if (Transform* ring = transform().getChild(0)) ring->gameObject().setActive(planet->index == 5);
    // The cloud object stays; what shows of it belongs to the planet.
    if (Transform* clouds = transform().getChild(1)) {
        if (auto* r = clouds->gameObject().getComponent<MeshRenderer>()) {
            if (Material* m = r->material()) m->setColor(cloudLook(planet->index));
        }
    }
    if (material) {
        material->setFloat("ContinentShape", planet->continentType);
        const auto tile = static_cast<float>(planet->tile);
        material->setVector("Tiling", {tile, tile, 0.0f, 0.0f});
    }
}

void SPlanetRenderer::setQuality(const std::string& quality) {
    const bool high = isHigh(quality);
    const MeshRef& mesh = high ? highQualityMesh : lowQualityMesh;
    const float angle = high ? -90.0f : 90.0f;

    if (auto* filter = gameObject().getComponent<MeshFilter>()) filter->setSharedMesh(mesh);
    if (auto* hole = gameObject().getComponent<MakeHole>()) {
        hole->baseMesh = mesh;
        hole->resetQuality();
    }
    if (auto* collider = gameObject().getComponent<MeshCollider>()) collider->setSharedMesh(mesh);
    const std::vector<MeshFilter*> holders = gameObject().getComponentsInChildren<MeshFilter>();
    if (holders.size() == 2) holders[1]->setSharedMesh(mesh);
    if (Transform* parent = transform().parent()) parent->rotate({0, 1, 0}, angle, Space::Self);
    // Markers are placed by a quality-dependent mapping; the planet shader reads them the same
    // way.
    DamageMarkers::applyQuality(quality);
}

void SPlanetRenderer::hideClouds() {
    if (Transform* clouds = transform().getChild(1)) clouds->gameObject().setActive(false);
}

void SPlanetRenderer::showClouds() {
    if (Transform* clouds = transform().getChild(1)) clouds->gameObject().setActive(true);
}

}  // namespace orbiclast
