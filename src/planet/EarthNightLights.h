#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class CountryFinder;
class MeshRenderer;
class Texture2D;

// Earth's city lights on the night side, on by default on high quality and off on low and on
// other planets. A struck country's lights dim with the share of its people killed; under
// scorch marks and craters they are out (the planet shader reads the damage texture). Work is
// done only when the planet, the quality or the casualty board changed.
class EarthNightLights : public Component {
public:
    // Null: no lights at all. The planet shader reads the light itself from the alpha of
    // Earth's texture, where the assets put it.
    std::shared_ptr<Texture2D> lights;
    std::shared_ptr<Texture2D> countryIds;  // record index + 1 per texel, 0 for sea
    Ref<MeshRenderer> planetRenderer;
    Ref<CountryFinder> countries;

    void lateUpdate() override;

    bool lit() const { return lit_; }
    // The share of light left in record `index` (1 without a dim table).
    float lightLeft(size_t index) const;

private:
    void refreshDim();

    std::shared_ptr<Texture2D> dim_;
    bool lit_ = false;
    bool applied_ = false;
    int seenPlanet_ = -1;
    std::string seenQuality_;
    uint64_t seenBoard_ = ~0ull;
};

}  // namespace orbiclast
