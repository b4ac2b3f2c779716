#include "platform/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace orbiclast {
namespace {

constexpr int kChannelGrowth = 8;
constexpr int kMaxChannels = 256;
bool gOpen = false;

void fail(std::string* error, const std::string& what) {
    if (error) *error = what;
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::open(const AudioBackendOptions& options,
                                                           std::string* error) {
    if (gOpen) {
        fail(error, "the mixer is already open");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail(error, std::string("SDL audio: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudioDevice(options.frequency, AUDIO_S16SYS, 2, options.bufferFrames, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        fail(error, std::string("SDL2_mixer: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        fail(error, std::string("SDL2_mixer: ") + Mix_GetError());
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    gOpen = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::info(std::string("audio: SDL2_mixer on '") + (driver ? driver : "?") + "' at " +
              std::to_string(frequency) + " Hz, " + std::to_string(channels) + " channels");
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(frequency, format, channels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, unsigned format, int channels)
    : frequency_(frequency), format_(format), deviceChannels_(channels) {
    channels_.resize(static_cast<size_t>(Mix_AllocateChannels(kChannelGrowth * 2)));
}

MixerAudioBackend::~MixerAudioBackend() {
    Mix_HaltChannel(-1);
    for (auto& [clip, entry] : converted_) Mix_FreeChunk(entry.chunk);
    converted_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gOpen = false;
}

AudioSourceId MixerAudioBackend::createSource(AudioBus bus, float volume) {
    const AudioSourceId id = nextId_++;
    Source& source = sources_[id];
    source.bus = bus;
    source.volume = std::clamp(volume, 0.0f, 1.0f);
    return id;
}

void MixerAudioBackend::destroySource(AudioSourceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    stop(id);
    auto release = [&](int channel) {
        Mix_GroupChannel(channel, -1);
        channels_[channel] = Channel{};
    };
    if (it->second.dedicated >= 0) release(it->second.dedicated);
    for (int channel : it->second.oneShots) release(channel);
    sources_.erase(it);
}

void MixerAudioBackend::setSourceVolume(AudioSourceId id, float volume) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    if (it->second.dedicated >= 0) applyVolume(it->second.dedicated);
    for (int channel : it->second.oneShots) applyVolume(channel);
}

void MixerAudioBackend::setSourceBus(AudioSourceId id, AudioBus bus) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    it->second.bus = bus;
    setSourceVolume(id, it->second.volume);
}

void MixerAudioBackend::applySettings() {
    for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
        if (channels_[channel].owner != kNoAudioSource) applyVolume(channel);
    }
}

void MixerAudioBackend::applyVolume(int channel) {
    const Channel& use = channels_[channel];
    auto it = sources_.find(use.owner);
    if (it == sources_.end()) return;
    const float g = gain(it->second.bus, it->second.volume, use.scale);
    Mix_Volume(channel, static_cast<int>(std::lround(g * MIX_MAX_VOLUME)));
}

int MixerAudioBackend::takeChannel() {
    for (int channel = 0; channel < static_cast<int>(channels_.size()); ++channel) {
        if (channels_[channel].owner == kNoAudioSource) return channel;
    }
    const int count = static_cast<int>(channels_.size());
    if (count >= kMaxChannels) return -1;
    const int grown = Mix_AllocateChannels(std::min(count + kChannelGrowth, kMaxChannels));
    if (grown <= count) return -1;
    channels_.resize(static_cast<size_t>(grown));
    return count;
}

void MixerAudioBackend::play(AudioSourceId id, std::shared_ptr<const AudioClip> clip, bool loop) {
    auto it = sources_.find(id);
    if (it == sources_.end() || !playable(clip)) return;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    Source& source = it->second;
    if (source.dedicated < 0) {
        source.dedicated = takeChannel();
        if (source.dedicated < 0) return;
        channels_[source.dedicated].owner = id;
    }
    channels_[source.dedicated].scale = 1.0f;
    applyVolume(source.dedicated);
    Mix_PlayChannel(source.dedicated, chunk, loop ? -1 : 0);
}

void MixerAudioBackend::playOneShot(AudioSourceId id, std::shared_ptr<const AudioClip> clip,
                                    float volumeScale) {
    auto it = sources_.find(id);
    if (it == sources_.end() || !playable(clip)) return;
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    Source& source = it->second;
    int channel = -1;
    for (int candidate : source.oneShots) {
        if (!Mix_Playing(candidate)) {
            channel = candidate;
            break;
        }
    }
    if (channel < 0 && static_cast<int>(source.oneShots.size()) < kMaxOneShotChannels) {
        channel = takeChannel();
        if (channel >= 0) {
            channels_[channel].owner = id;
            Mix_GroupChannel(channel, id);
            source.oneShots.push_back(channel);
        }
    }
    // Every channel of the source is busy and no more may be added: cut its oldest sound.
    if (channel < 0) channel = Mix_GroupOldest(id);
    if (channel < 0) return;
    channels_[channel].scale = std::clamp(volumeScale, 0.0f, 1.0f);
    applyVolume(channel);
    Mix_PlayChannel(channel, chunk, 0);
}

void MixerAudioBackend::stop(AudioSourceId id) {
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    if (it->second.dedicated >= 0) Mix_HaltChannel(it->second.dedicated);
    if (!it->second.oneShots.empty()) Mix_HaltGroup(id);
}

bool MixerAudioBackend::isPlaying(AudioSourceId id) const {
    auto it = sources_.find(id);
    if (it == sources_.end()) return false;
    if (it->second.dedicated >= 0 && Mix_Playing(it->second.dedicated)) return true;
    return std::any_of(it->second.oneShots.begin(), it->second.oneShots.end(),
                       [](int channel) { return Mix_Playing(channel) != 0; });
}

Mix_Chunk* MixerAudioBackend::chunkFor(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = converted_.find(clip.get()); it != converted_.end()) return it->second.chunk;
    releaseUnusedChunks();

    SDL_AudioStream* stream = SDL_NewAudioStream(
        AUDIO_F32SYS, static_cast<Uint8>(clip->channels()), clip->sampleRate(),
        static_cast<SDL_AudioFormat>(format_), static_cast<Uint8>(deviceChannels_), frequency_);
    if (!stream) {
        Log::warning("audio: cannot convert '" + clip->name() + "': " + SDL_GetError());
        return nullptr;
    }
    const auto& samples = clip->samples();
    Converted entry;
    entry.clip = clip;
    if (SDL_AudioStreamPut(stream, samples.data(),
                           static_cast<int>(samples.size() * sizeof(float))) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        entry.pcm.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got =
            SDL_AudioStreamGet(stream, entry.pcm.data(), static_cast<int>(entry.pcm.size()));
        entry.pcm.resize(static_cast<size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    if (entry.pcm.empty()) {
        Log::warning("audio: cannot convert '" + clip->name() + "' to the device format");
        return nullptr;
    }
    entry.chunk = Mix_QuickLoad_RAW(entry.pcm.data(), static_cast<Uint32>(entry.pcm.size()));
    if (!entry.chunk) {
        Log::warning("audio: cannot load '" + clip->name() + "': " + Mix_GetError());
        return nullptr;
    }
    Mix_Chunk* chunk = entry.chunk;
    converted_.emplace(clip.get(), std::move(entry));
    return chunk;
}

void MixerAudioBackend::releaseUnusedChunks() {
    for (auto it = converted_.begin(); it != converted_.end();) {
        bool sounding = false;
        for (int channel = 0; channel < static_cast<int>(channels_.size()) && !sounding;
             ++channel) {
            sounding = Mix_Playing(channel) && Mix_GetChunk(channel) == it->second.chunk;
        }
        if (it->second.clip.use_count() == 1 && !sounding) {
            Mix_FreeChunk(it->second.chunk);
            it = converted_.erase(it);
        } else {
            ++it;
        }
    }
}

int MixerAudioBackend::dedicatedChannel(AudioSourceId id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? -1 : it->second.dedicated;
}

std::vector<int> MixerAudioBackend::oneShotChannels(AudioSourceId id) const {
    auto it = sources_.find(id);
    return it == sources_.end() ? std::vector<int>{} : it->second.oneShots;
}

int MixerAudioBackend::channelVolume(int channel) const {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return 0;
    return Mix_Volume(channel, -1);
}

}  // namespace orbiclast
