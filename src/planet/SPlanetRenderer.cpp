#include "planet/SPlanetRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"

namespace orbiclast {

SPlanetRenderer::CloudLook SPlanetRenderer::cloudLook(int index) {
    const PlanetDescriptor* planet = PlanetList::find(index);
    return planet ? planet->clouds : CloudLook{};
}

MaterialRef SPlanetRenderer::cloudMaterial(std::shared_ptr<Texture> map) {
    auto material = std::make_shared<Material>("Clouds");
    material->setMainTexture(std::move(map));
    return material;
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
    const bool countries = PlanetList::has(planet->index, &PlanetDescriptor::countries);
    const auto index = static_cast<size_t>(planet->index);
    if (index < planetTextures.size()) {
        planetTexture = planetTextures[index];
    } else {
        Log::warning("planet renderer: no texture for planet " + std::to_string(planet->index));
        planetTexture = nullptr;
    }
    if (material) {
        material->setTexture("Planet_texture", planetTexture);
        material->setInt("is_earth", countries ? 1 : 0);
    }
    const bool ringed = PlanetList::has(planet->index, &PlanetDescriptor::ring);
    if (Transform* ring = transform().getChild(0)) ring->gameObject().setActive(ringed);
    applyRingShadow(ringed);
    // The cloud object stays and holds the look; the planet's pass draws it.
    const CloudLook look = cloudLook(planet->index);
    // The facing cosine at which a point of the shell leaves the globe's disc.
    const float limb = std::sqrt(1.0f - 1.0f / (kCloudShellScale * kCloudShellScale));
    const glm::vec4 shape{look.veil, look.banding, look.bands, limb};
    cloudColor_ = look.color;
    if (Transform* clouds = transform().getChild(1)) {
        if (auto* r = clouds->gameObject().getComponent<MeshRenderer>()) {
            r->setEnabled(false);
            if (Material* m = r->material()) {
                m->setColor(look.color);
                m->setVector("_CloudShape", shape);
                if (material) material->setTexture("_CloudTex", m->mainTexture());
            }
        }
    }
    if (material) {
        material->setVector("_CloudShape", shape);
        // Nothing to show costs nothing to draw.
        material->setKeyword("CLOUDS", look.visible());
        material->setKeyword("CLOUD_BANDS", look.visible() && look.banding > 0.0f);
        material->setKeyword("WATER_SHINE", countries);
    }
    applyClouds(true);
    if (material) {
        material->setFloat("ContinentShape", planet->continentType);
        const auto tile = static_cast<float>(planet->tile);
        material->setVector("Tiling", {tile, tile, 0.0f, 0.0f});
    }
}

void SPlanetRenderer::applyRingShadow(bool ringed) {
    if (!material) return;
    Transform* ring = ringed ? transform().getChild(0) : nullptr;
    const auto* filter = ring ? ring->gameObject().getComponent<MeshFilter>() : nullptr;
    auto* renderer = ring ? ring->gameObject().getComponent<MeshRenderer>() : nullptr;
    const Material* ringMaterial = renderer ? renderer->sharedMaterial().get() : nullptr;
    const MeshRef mesh = filter ? filter->sharedMesh() : nullptr;
    if (!ringMaterial || !mesh || mesh->vertexCount() == 0) {
        material->setKeyword("RING_SHADOW", false);
        return;
    }
    // The band the ring covers, in the planet mesh's units (the ring is scaled as its child).
    const float scale = ring->localScale().x;
    float inner = 1e30f;
    float outer = 0.0f;
    for (const glm::vec3& v : mesh->vertices()) {
        inner = std::min(inner, glm::length(v) * scale);
        outer = std::max(outer, glm::length(v) * scale);
    }
    const glm::vec3 axis = ring->localRotation() * glm::vec3(0.0f, 1.0f, 0.0f);
    material->setTexture("_RingTex", ringMaterial->mainTexture());
    material->setVector("_RingAxis", glm::vec4(axis, 0.0f));
    material->setVector("_RingSpan", {inner, std::max(outer, inner + 1e-4f), 0.0f, 0.0f});
    material->setKeyword("RING_SHADOW", true);
}

void SPlanetRenderer::lateUpdate() {
    applyClouds(false);
}

void SPlanetRenderer::applyClouds(bool force) {
    Transform* clouds = transform().getChild(1);
    if (!material || !clouds) return;
    const bool shown = clouds->gameObject().activeSelf();
    // The layer turns about the planet's axis: the angle its x axis has swept, as a share of a
    // turn (glm's positive turn about y takes +x towards -z).
    const glm::vec3 x = clouds->localRotation() * glm::vec3(1.0f, 0.0f, 0.0f);
    float turn = std::atan2(-x.z, x.x) / (2.0f * 3.14159265f);
    turn -= std::floor(turn);
    if (!force && shown == cloudsShown_ && turn == cloudTurn_) return;
    cloudsShown_ = shown;
    cloudTurn_ = turn;
    glm::vec4 color = cloudColor_;
    if (!shown) color.w = 0.0f;
    material->setVector("_CloudColor", color);
    material->setFloat("_CloudTurn", turn);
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
