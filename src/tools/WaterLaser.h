#pragma once

#include "tools/Beam.h"

namespace orbiclast {

// The water laser: a wet track of markers 0.0001 apart, no crater; on a planet turned into a
// skull its markers are squeezed to the local scale (0.325, 0.65, 0). Start:
// `playWaterLaserForced`; each hitting frame: `playWaterLaser`; release: `stopAudio`.
class WaterLaser : public MarkingBeam {
public:
    static constexpr float kMarkerSpacing = 0.0001f;
    static constexpr glm::vec3 kSkullScale{0.325f, 0.65f, 0.0f};
    std::string_view kind() const override { return "water"; }

protected:
    float markerSpacing() const override { return kMarkerSpacing; }
    void playStart(SoundEffects& sounds) override;
    void playHit(SoundEffects& sounds) override;
    void placed(GameObject& marker) override;
};

}  // namespace orbiclast
