#pragma once

#include <map>
#include <memory>

#include "platform/AudioBackend.h"

namespace orbiclast {

// Plays through the browser's Web Audio. Each source is a gain node; its own voice and every
// one-shot are buffer sources into it (a one-shot through a gain of its own for its scale).
// A clip is copied to the page once, on its first play.
//
// Browsers let a page make sound only after the player has touched, clicked or pressed a key
// on it: the audio context is made on the first of those. Until then one-shots and voices
// that do not loop are dropped (they would all sound at once later), while a looping voice
// (the music) is kept and starts with the context. While the page is hidden the context is
// suspended: every sound pauses where it is and goes on when the page shows again.
//
// Calls come from the main thread only.
class WebAudioBackend final : public AudioBackend {
public:
    WebAudioBackend();
    ~WebAudioBackend() override;
    WebAudioBackend(const WebAudioBackend&) = delete;
    WebAudioBackend& operator=(const WebAudioBackend&) = delete;

    const char* name() const override { return "Web Audio"; }

    AudioSourceId createSource(AudioBus bus, float volume = 1.0f) override;
    void destroySource(AudioSourceId source) override;
    void setSourceVolume(AudioSourceId source, float volume) override;
    void setSourceBus(AudioSourceId source, AudioBus bus) override;

    void play(AudioSourceId source, std::shared_ptr<const AudioClip> clip, bool loop) override;
    void playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                     float volumeScale) override;
    void stop(AudioSourceId source) override;
    bool isPlaying(AudioSourceId source) const override;

protected:
    void applySettings() override;

private:
    struct Source {
        AudioBus bus = AudioBus::Effects;
        float volume = 1.0f;
    };

    // The page's number for the clip, copied there on first use.
    int clipId(const std::shared_ptr<const AudioClip>& clip);
    void updateGain(AudioSourceId source, const Source& s) const;

    std::map<AudioSourceId, Source> sources_;
    // Held so that a clip's address is never reused for another while the page has its copy.
    std::map<const AudioClip*, std::pair<std::shared_ptr<const AudioClip>, int>> clips_;
    AudioSourceId nextId_ = 1;
    int nextClip_ = 1;
};

}  // namespace orbiclast
