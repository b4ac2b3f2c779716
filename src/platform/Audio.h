#pragma once

#include <memory>

#include "platform/AudioBackend.h"
#include "platform/Component.h"

namespace orbiclast {

class SettingsStore;

// The process's audio backend. Until the app installs one, a simulated backend serves, so
// components and tests never meet a missing device. The engine advances the backend's clock
// once per frame by the frame's real time.
class Audio {
public:
    static AudioBackend& backend();
    // Replaces the backend; sources made on the old one stop working, so call it at start only.
    static void setBackend(std::unique_ptr<AudioBackend> backend);
    static void advance(double seconds) { backend().advance(seconds); }

    // Player volumes kept in the settings store, applied to the backend at once.
    static void loadSettings(const SettingsStore& store);
    static void applySettings(const AudioSettings& settings, SettingsStore* store);
};

// Plays clips on one backend source. The source's own voice plays `clip` (looping or not);
// one-shots overlap on it. Busy while any sound started on it still sounds.
class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    AudioBus bus = AudioBus::Effects;

    ~AudioSource() override;

    void awake() override;
    void onDestroy() override;

    void play();  // from the beginning, also when already playing
    void stop();  // the voice and every one-shot
    void playOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;
    void setVolume(float v);
    AudioSourceId sourceId() const { return id_; }

private:
    AudioSourceId ensureSource();
    AudioSourceId id_ = kNoAudioSource;
};

}  // namespace orbiclast
