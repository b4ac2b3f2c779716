#pragma once

#include "tools/Beam.h"

namespace orbiclast {

class MakeHole;

// The laser: while "Fire1" is held it burns where the pointer ray meets the planet. Each
// hitting frame (first hit named with "Planet" or "multiplier") renews the hum (`playLaser`)
// and draws the line to the hit. On the planet it also pushes a small crater step
// (`reMesh`, dmgScale 0.0005), counts country damage, and lays a burn marker once the mapped
// point is 0.1 from its last one, clearing other kinds of markers within 0.3. A multiplier
// gets the line and the sound only. Start: `playLaserForced`, the line and end effect as the
// template has them; release: the object goes and `stopLaser`.
class Laser : public Beam {
public:
    static constexpr float kMarkerSpacing = 0.1f;
    static constexpr float kDmgScale = 0.0005f;

    TemplateRef markerTemplate;  // set in the template; its name contains "dmg_prefab_laser"
    glm::vec3 lastPosition = kNoMarkerYet;

    Laser();
    std::string_view kind() const override { return "laser"; }
    void start() override;
    void update() override;

private:
    GameInstance* gameInstance = nullptr;
    Ref<MakeHole> makeHole;
    Ref<DamageMarkers> markers;
    Ref<SoundEffects> soundEffects;
    Ref<CountryFinder> countryFinder;
};

}  // namespace orbiclast
