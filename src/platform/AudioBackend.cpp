#include "platform/AudioBackend.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/MixerAudioBackend.h"
#include "platform/SimulatedAudioBackend.h"

namespace orbiclast {

void AudioBackend::setSettings(const AudioSettings& settings) {
    settings_ = settings;
    applySettings();
}

float AudioBackend::gain(AudioBus bus, float volume, float scale) const {
    const float g = settings_.busGain(bus) * volume * scale;
    return (g == g) ? std::clamp(g, 0.0f, 1.0f) : 0.0f;
}

bool AudioBackend::playable(const std::shared_ptr<const AudioClip>& clip) {
    if (!clip) {
        if (!warnedNullClip_) Log::warning("audio: play without a clip ignored");
        warnedNullClip_ = true;
        return false;
    }
    return !clip->empty();
}

std::unique_ptr<AudioBackend> createAudioBackend(const AudioBackendOptions& options) {
    if (!options.useDevice) {
        Log::info("audio: simulated backend (no device requested)");
        return std::make_unique<SimulatedAudioBackend>();
    }
    std::string error;
    if (auto mixer = MixerAudioBackend::open(options, &error)) return mixer;
    Log::warning("audio: no sound device (" + error +
                 "); the game runs silently on the simulated backend");
    return std::make_unique<SimulatedAudioBackend>();
}

}  // namespace orbiclast
