#include "platform/AudioSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/NumberText.h"

namespace orbiclast {
namespace {

std::optional<float> parseVolume(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    float value = 0.0f;
    const char* begin = text->data();
    const char* end = begin + text->size();
    auto [ptr, ec] = NumberText::fromChars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    return std::clamp(value, 0.0f, 1.0f);
}

std::optional<bool> parseFlag(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    return std::nullopt;
}

std::string formatVolume(float value) {
    char buffer[32];
    auto [ptr, ec] = NumberText::toChars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("1");
}

}  // namespace

AudioSettings AudioSettings::fromValues(const Getter& get) {
    AudioSettings s;
    if (!get) return s;
    s.masterVolume = parseVolume(get(kMasterVolumeKey)).value_or(s.masterVolume);
    s.effectsVolume = parseVolume(get(kEffectsVolumeKey)).value_or(s.effectsVolume);
    s.musicVolume = parseVolume(get(kMusicVolumeKey)).value_or(s.musicVolume);
    s.muted = parseFlag(get(kMutedKey)).value_or(s.muted);
    return s;
}

void AudioSettings::toValues(const Setter& set) const {
    if (!set) return;
    set(kMasterVolumeKey, formatVolume(masterVolume));
    set(kEffectsVolumeKey, formatVolume(effectsVolume));
    set(kMusicVolumeKey, formatVolume(musicVolume));
    set(kMutedKey, muted ? "true" : "false");
}

float AudioSettings::busGain(AudioBus bus) const {
    if (muted) return 0.0f;
    const float busVolume = bus == AudioBus::Music ? musicVolume : effectsVolume;
    return std::clamp(masterVolume, 0.0f, 1.0f) * std::clamp(busVolume, 0.0f, 1.0f);
}

}  // namespace orbiclast
