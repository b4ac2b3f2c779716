#include "platform/SimulatedAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace orbiclast {
namespace {

int64_t clipNanoseconds(const AudioClip& clip) {
    const auto frames = static_cast<int64_t>(clip.frameCount());
    const int64_t rate = clip.sampleRate();
    return (frames * 1'000'000'000 + rate / 2) / rate;
}

}  // namespace

AudioSourceId SimulatedAudioBackend::createSource(AudioBus bus, float volume) {
    const AudioSourceId id = nextId_++;
    sources_[id] = Source{bus, std::clamp(volume, 0.0f, 1.0f), 0};
    return id;
}

void SimulatedAudioBackend::destroySource(AudioSourceId source) {
    stop(source);
    sources_.erase(source);
}

void SimulatedAudioBackend::setSourceVolume(AudioSourceId source, float volume) {
    if (auto it = sources_.find(source); it != sources_.end()) {
        it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

void SimulatedAudioBackend::setSourceBus(AudioSourceId source, AudioBus bus) {
    if (auto it = sources_.find(source); it != sources_.end()) it->second.bus = bus;
}

void SimulatedAudioBackend::start(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                  bool loop, bool oneShot, float volumeScale) {
    auto it = sources_.find(source);
    if (it == sources_.end() || !playable(clip)) return;
    if (!oneShot) {
        std::erase_if(sounds_, [&](const Sound& s) { return s.source == source && !s.oneShot; });
    }
    Sound sound;
    sound.source = source;
    sound.durationNs = clipNanoseconds(*clip);
    sound.clip = std::move(clip);
    sound.startNs = nowNs_;
    sound.loop = loop;
    sound.oneShot = oneShot;
    sound.volumeScale = std::clamp(volumeScale, 0.0f, 1.0f);
    sounds_.push_back(std::move(sound));
    ++it->second.started;
}

void SimulatedAudioBackend::play(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                 bool loop) {
    start(source, std::move(clip), loop, false, 1.0f);
}

void SimulatedAudioBackend::playOneShot(AudioSourceId source, std::shared_ptr<const AudioClip> clip,
                                        float volumeScale) {
    start(source, std::move(clip), false, true, volumeScale);
}

void SimulatedAudioBackend::stop(AudioSourceId source) {
    std::erase_if(sounds_, [&](const Sound& s) { return s.source == source; });
}

bool SimulatedAudioBackend::sounding(const Sound& sound) const {
    return sound.loop || nowNs_ < sound.startNs + sound.durationNs;
}

bool SimulatedAudioBackend::isPlaying(AudioSourceId source) const {
    return std::any_of(sounds_.begin(), sounds_.end(),
                       [&](const Sound& s) { return s.source == source && sounding(s); });
}

void SimulatedAudioBackend::advance(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0) return;
    nowNs_ += std::llround(seconds * 1e9);
    std::erase_if(sounds_, [&](const Sound& s) { return !sounding(s); });
}

std::vector<SimulatedAudioBackend::Sound> SimulatedAudioBackend::sounds(
    AudioSourceId source) const {
    std::vector<Sound> out;
    for (const Sound& s : sounds_) {
        if ((source == kNoAudioSource || s.source == source) && sounding(s)) out.push_back(s);
    }
    return out;
}

float SimulatedAudioBackend::effectiveVolume(const Sound& sound) const {
    auto it = sources_.find(sound.source);
    if (it == sources_.end()) return 0.0f;
    return gain(it->second.bus, it->second.volume, sound.volumeScale);
}

uint64_t SimulatedAudioBackend::startedCount(AudioSourceId source) const {
    auto it = sources_.find(source);
    return it == sources_.end() ? 0 : it->second.started;
}

}  // namespace orbiclast
