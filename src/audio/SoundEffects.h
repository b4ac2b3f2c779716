#pragma once

#include <memory>
#include <vector>

#include "platform/Audio.h"
#include "platform/Ref.h"

namespace orbiclast {

// Every sound effect of the game, by named operation, on two sources: `audioSource` fires the
// clip table's one-shots (they may overlap) and `laser` plays the laser hum as a whole.
//
// Single instance: the first SoundEffects registers itself and survives scene loads; a later
// one destroys its own object when it awakes. The plain beam variants start nothing while the
// main source is still sounding, so a held beam sounds as one repeated clip; the Forced ones
// always start a copy.
class SoundEffects : public Component {
public:
    static SoundEffects* Instance();

    // The clip table, by index; the game plays 1, 2, 5, 9, 12, 14, 15, 16 and 17.
    std::vector<std::shared_ptr<const AudioClip>> audios;
    Ref<AudioSource> audioSource;
    Ref<AudioSource> laser;

    void awake() override;

    void playWater();
    void playOxygen();
    void playAddPlanet();
    void playSelectWeapon();
    void playExplosion();
    void playIceLaserForced();
    void playIceLaser();
    void playNatureLaserForced();
    void playNatureLaser();
    void playHorror();
    void playWaterLaserForced();
    void playWaterLaser();
    void playLaserForced();
    void playLaser();
    void stopLaser();
    void stopAudio();

    static constexpr int kClipCount = 18;

private:
    void play(int number);
    void play(int number, float volume);
    bool mainBusy() const;

    bool warnedShortTable_ = false;
};

}  // namespace orbiclast
