#pragma once

#include <memory>

#include "platform/AudioClip.h"
#include "platform/AudioSettings.h"

namespace orbiclast {

// A source is a handle the backend hands out; the AudioSource that asked for it owns it and
// gives it back with destroySource. 0 is never a valid source.
using AudioSourceId = int;
inline constexpr AudioSourceId kNoAudioSource = 0;

struct AudioBackendOptions {
    bool useDevice = true;    // false: the simulated backend without trying a device
    int frequency = 44100;    // requested device rate; the device may pick another
    int bufferFrames = 1024;  // device buffer, in frames
};

// Plays clips on sources. Each source has a bus (effects or music), a volume, one voice of
// its own (play: replaces whatever that voice was playing, looping or not) and any number of
// overlapping one-shots (playOneShot). A sound is heard at
//   busGain(bus) * source volume * one-shot scale   (scale 1 for the source's own voice),
// recomputed live when settings or the source volume change.
//
// A source is playing while any sound started on it still sounds: its own voice (a loop
// until stopped) or any one-shot not yet at its end. stop() silences all of them at once.
//
// Calls come from the main thread only. Unknown source ids, null and empty clips are
// ignored (a null clip is logged once); nothing here throws or stops the game.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;

    virtual AudioSourceId createSource(AudioBus bus, float volume = 1.0f) = 0;
    // Stops the source's sounds and forgets it.
    virtual void destroySource(AudioSourceId source) = 0;
    virtual void setSourceVolume(AudioSourceId source, float volume) = 0;  // clamped to 0..1
    virtual void setSourceBus(AudioSourceId source, AudioBus bus) = 0;

    virtual void play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop) = 0;
    virtual void playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                             float volumeScale) = 0;
    virtual void stop(AudioSourceId source) = 0;
    virtual bool isPlaying(AudioSourceId source) const = 0;

    // Applies to sounds already playing as well as to later ones.
    void setSettings(const AudioSettings& settings);
    const AudioSettings& settings() const { return settings_; }

    // Moves the backend's clock on by one frame of game time. The device backend keeps its
    // own clock and ignores this; the simulated one ends sounds by it.
    virtual void advance(double seconds) { (void)seconds; }

protected:
    virtual void applySettings() = 0;

    // busGain(bus) * volume * scale, clamped to 0..1.
    float gain(AudioBus bus, float volume, float scale) const;
    // False for a null or empty clip; the first null clip is logged.
    bool playable(const std::shared_ptr<const AudioClip>& clip);

private:
    AudioSettings settings_;
    bool warnedNullClip_ = false;
};

// The SDL2_mixer device when one opens; otherwise (no audio driver, no device, open fails)
// the simulated backend, with a warning in the log. Never fails.
std::unique_ptr<AudioBackend> createAudioBackend(const AudioBackendOptions& options = {});

}  // namespace orbiclast
