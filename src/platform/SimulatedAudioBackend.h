#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/AudioBackend.h"

namespace orbiclast {

// A backend without a device for tests, replays and headless runs. It keeps every sound it
// was asked to play on a game-time clock that only advance() moves, in whole nanoseconds, so
// a run with a fixed frame time ends each sound on the same frame every time.
//
// A sound started at t with duration d sounds on [t, t + d): after advancing exactly d it
// has ended. A looping sound sounds until its source is stopped or its voice is replaced.
class SimulatedAudioBackend final : public AudioBackend {
public:
    struct Sound {
        AudioSourceId source = kNoAudioSource;
        std::shared_ptr<const AudioClip> clip;
        int64_t startNs = 0;
        int64_t durationNs = 0;
        bool loop = false;
        bool oneShot = true;  // false: the source's own voice (play)
        float volumeScale = 1.0f;

        double startTime() const { return static_cast<double>(startNs) * 1e-9; }
        double duration() const { return static_cast<double>(durationNs) * 1e-9; }
    };

    const char* name() const override { return "simulated"; }

    AudioSourceId createSource(AudioBus bus, float volume = 1.0f) override;
    void destroySource(AudioSourceId source) override;
    void setSourceVolume(AudioSourceId source, float volume) override;
    void setSourceBus(AudioSourceId source, AudioBus bus) override;

    void play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop) override;
    void playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                     float volumeScale) override;
    void stop(AudioSourceId source) override;
    bool isPlaying(AudioSourceId source) const override;

    // Negative or non-finite steps are ignored.
    void advance(double seconds) override;

    // Inspection for tests.
    double now() const { return static_cast<double>(nowNs_) * 1e-9; }
    // Sounds still sounding, oldest first; all sources when `source` is kNoAudioSource.
    std::vector<Sound> sounds(AudioSourceId source = kNoAudioSource) const;
    // What a sound is heard at now: busGain * source volume * scale (0 for a gone source).
    float effectiveVolume(const Sound& sound) const;
    // Every sound ever started on the source, ended or not.
    uint64_t startedCount(AudioSourceId source) const;

protected:
    void applySettings() override {}

private:
    struct Source {
        AudioBus bus = AudioBus::Effects;
        float volume = 1.0f;
        uint64_t started = 0;
    };

    bool sounding(const Sound& sound) const;
    void start(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop, bool oneShot,
               float volumeScale);

    std::map<AudioSourceId, Source> sources_;
    std::vector<Sound> sounds_;
    AudioSourceId nextId_ = 1;
    int64_t nowNs_ = 0;
};

}  // namespace orbiclast
