#include "planet/EarthNightLights.h"

#include <algorithm>

#include "countries/CountryFinder.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Texture.h"
#include "state/GameInstance.h"

namespace orbiclast {

float EarthNightLights::lightLeft(size_t index) const {
    if (!dim_ || index + 1 >= static_cast<size_t>(dim_->width())) return 1.0f;
    return dim_->getPixel(static_cast<int>(index) + 1, 0).x;
}

void EarthNightLights::refreshDim() {
    const auto& records = GameInstance::getInstance().countries;
    const int width = static_cast<int>(std::min<size_t>(records.size() + 1, 65535));
    if (!dim_ || dim_->width() != width) {
        dim_ = std::make_shared<Texture2D>(width, 1, glm::u8vec4(255));
        dim_->filterMode = FilterMode::Point;
        dim_->setWrapMode(TextureWrapMode::Clamp);
    }
    for (int i = 1; i < width; ++i) {
        const Country* c = records[static_cast<size_t>(i - 1)].get();
        float left = 1.0f;
        if (c && c->hit > 0 && c->population > 0) {
            left = 1.0f -
                   std::clamp(static_cast<float>(c->getDead()) / static_cast<float>(c->population),
                              0.0f, 1.0f);
        }
        dim_->setPixel32(i, 0, glm::u8vec4(static_cast<uint8_t>(left * 255.0f + 0.5f), 0, 0, 255));
    }
    dim_->apply();
}

void EarthNightLights::lateUpdate() {
    const GameInstance& game = GameInstance::getInstance();
    const int planet = game.selectedPlanet ? game.selectedPlanet->index : -1;
    const CountryFinder* finder = countries.get();
    const uint64_t board = finder ? finder->boardVersion() : 0;
    if (applied_ && planet == seenPlanet_ && game.quality == seenQuality_ && board == seenBoard_)
        return;
    MeshRenderer* renderer = planetRenderer.get();
    if (!renderer) return;
    const bool boardChanged = board != seenBoard_ || !dim_;
    seenPlanet_ = planet;
    seenQuality_ = game.quality;
    seenBoard_ = board;
    applied_ = true;

    lit_ = lights && countryIds && planet == GameInstance::kEarthIndex && game.quality == "high";
    Material* material = renderer->material();
    if (!material) return;
    material->setKeyword("NIGHT_LIGHTS", lit_);
    if (!lit_) return;
    if (boardChanged) refreshDim();
    material->setTexture("_CountryIdTex", countryIds);
    material->setTexture("_CountryDim", dim_);
}

}  // namespace orbiclast
