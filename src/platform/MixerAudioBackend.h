#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/AudioBackend.h"

struct Mix_Chunk;

namespace orbiclast {

// Plays on the audio device through SDL2_mixer.
//
// Channels are handed out as sources need them: a source's own voice (play) gets one
// dedicated channel, kept until the source is destroyed; its one-shots play on a channel
// group tagged with the source id, grown one channel at a time up to kMaxOneShotChannels,
// after which the oldest one-shot of that source is cut. A channel's volume is the source's
// gain (busGain * source volume * one-shot scale) on the mixer's 0..128 scale.
//
// Each clip is converted to the device format once, on its first play, and the converted
// copy is freed when no one else holds the clip and no channel still plays it.
//
// SDL2_mixer keeps global state, so at most one instance is open at a time. It owns the SDL
// audio subsystem for its lifetime (SDL_InitSubSystem / SDL_QuitSubSystem, reference
// counted by SDL, so the video subsystem is not disturbed).
class MixerAudioBackend final : public AudioBackend {
public:
    static constexpr int kMaxOneShotChannels = 16;

    // nullptr and a reason in `error` when SDL has no usable audio driver, the device does
    // not open, or another instance is open.
    static std::unique_ptr<MixerAudioBackend> open(const AudioBackendOptions& options,
                                                   std::string* error = nullptr);
    ~MixerAudioBackend() override;
    MixerAudioBackend(const MixerAudioBackend&) = delete;
    MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

    const char* name() const override { return "SDL2_mixer"; }

    AudioSourceId createSource(AudioBus bus, float volume = 1.0f) override;
    void destroySource(AudioSourceId source) override;
    void setSourceVolume(AudioSourceId source, float volume) override;
    void setSourceBus(AudioSourceId source, AudioBus bus) override;

    void play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop) override;
    void playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                     float volumeScale) override;
    void stop(AudioSourceId source) override;
    bool isPlaying(AudioSourceId source) const override;

    // Inspection for tests and diagnostics.
    int deviceFrequency() const { return frequency_; }
    int deviceChannels() const { return deviceChannels_; }
    int dedicatedChannel(AudioSourceId source) const;  // -1 until the source first plays
    std::vector<int> oneShotChannels(AudioSourceId source) const;
    int channelVolume(int channel) const;  // as set on the mixer, 0..128

protected:
    void applySettings() override;

private:
    struct Source {
        AudioBus bus = AudioBus::Effects;
        float volume = 1.0f;
        int dedicated = -1;
        std::vector<int> oneShots;
    };
    struct Channel {
        AudioSourceId owner = kNoAudioSource;
        float scale = 1.0f;
    };
    struct Converted {
        std::shared_ptr<const AudioClip> clip;
        std::vector<unsigned char> pcm;
        Mix_Chunk* chunk = nullptr;
    };

    MixerAudioBackend(int frequency, unsigned format, int channels);
    Mix_Chunk* chunkFor(const std::shared_ptr<const AudioClip>& clip);
    void releaseUnusedChunks();
    int takeChannel();
    void applyVolume(int channel);

    int frequency_;
    unsigned format_;
    int deviceChannels_;
    AudioSourceId nextId_ = 1;
    std::map<AudioSourceId, Source> sources_;
    std::vector<Channel> channels_;
    std::unordered_map<const AudioClip*, Converted> converted_;
};

}  // namespace orbiclast
