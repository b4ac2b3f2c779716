#pragma once

#include "tools/Beam.h"

namespace orbiclast {

class MakeHole;

// The repair beam: while "Fire1" is held and the pointer ray's first hit is named with
// "Planet", each frame renews its sound (`playNatureLaser`), draws to the hit, puts the patch
// under the hit back on the base mesh (`MakeHole.fixMesh`) and erases every marker of any kind
// within 0.1 of the mapped point, also when the pointer rests. It lays no markers and counts no
// damage. Start: line to the world origin, `playNatureLaserForced`; release: the object goes
// and `stopAudio`.
class Repair : public Beam {
public:
    static constexpr float kEraseRadius = 0.1f;

    Repair();
    std::string_view kind() const override { return "repair"; }
    void start() override;
    void update() override;

protected:
    void playHit(SoundEffects& sounds) override;

private:
    GameInstance* gameInstance = nullptr;
    Ref<SoundEffects> soundEffects;
    Ref<DamageMarkers> markers;
    Ref<MakeHole> makeHole;
};

}  // namespace orbiclast
