#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/SoundTable.h"
#include "platform/Audio.h"
#include "platform/Ref.h"

namespace orbiclast {

// Every sound effect of the game, by named operation, on two sources: `audioSource` fires the
// clip table's one-shots (they may overlap) and `laser` plays the laser hum as a whole.
//
// Every operation is recorded (the last kRecentOperations of them, whatever the audio
// backend), so a state dump or a test can tell what the game asked for and what sounded.
//
// Single instance: the first SoundEffects registers itself and survives scene loads; a later
// one destroys its own object when it awakes. The plain beam variants start nothing while the
// main source is still sounding, so a held beam sounds as one repeated clip; the Forced ones
// always start a copy.
class SoundEffects : public Component {
public:
    // One call of an operation below.
    struct Operation {
        std::int64_t frame = 0;   // Time::frameCount() when it was called
        const char* name = "";    // the operation, as "playLaser"
        int clip = -1;            // index in the clip table; -1 for the laser's own clip and stops
        const char* source = "";  // "audioSource" or "laser"
        float volumeScale = 1.0f;
        bool started = false;  // it started a sound (false: busy, stopped, or nothing to play)
    };
    static constexpr std::size_t kRecentOperations = 64;

    static SoundEffects* Instance();

    // The clip table, by slot of SoundTable (whose names the operations play).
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

    static constexpr int kClipCount = SoundTable::kSize;

    // The last kRecentOperations operations, oldest first.
    std::vector<Operation> recentOperations() const;

private:
    // `number` is a slot of SoundTable, given by name: SoundTable::slot("explosion").
    void play(const char* operation, int number, float volume = 1.0f);
    // The plain beam variants: nothing starts while the main source sounds.
    void playUnlessBusy(const char* operation, int number);
    void laserOperation(const char* operation, bool start, bool onlyWhenSilent);
    bool mainBusy() const;
    void record(const char* operation, int clip, const char* source, float volume, bool started);

    bool warnedShortTable_ = false;
    std::array<Operation, kRecentOperations> recent_{};
    std::size_t recorded_ = 0;  // operations ever recorded; the ring's next slot is this mod size
};

}  // namespace orbiclast
