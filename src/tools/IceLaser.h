#pragma once

#include "tools/Beam.h"

namespace orbiclast {

// The ice laser: a frost track of markers 0.001 apart, no crater. Start: `playIceLaserForced`;
// each hitting frame: `playIceLaser`; release: `stopAudio`.
class IceLaser : public MarkingBeam {
public:
    static constexpr float kMarkerSpacing = 0.001f;
    std::string_view kind() const override { return "ice"; }

protected:
    float markerSpacing() const override { return kMarkerSpacing; }
    void playStart(SoundEffects& sounds) override;
    void playHit(SoundEffects& sounds) override;
};

}  // namespace orbiclast
