#pragma once

#include <functional>
#include <optional>
#include <string>

namespace orbiclast {

// Which player volume a source follows.
enum class AudioBus { Effects, Music };

// The player's audio preferences. Plain values: the backend applies them live
// (AudioBackend::setSettings) and any key-value store keeps them through string keys, so
// this type knows nothing of how or where they are stored.
struct AudioSettings {
    static constexpr const char* kMasterVolumeKey = "audio.master_volume";
    static constexpr const char* kEffectsVolumeKey = "audio.effects_volume";
    static constexpr const char* kMusicVolumeKey = "audio.music_volume";
    static constexpr const char* kMutedKey = "audio.muted";

    // Reads a stored text by key; std::nullopt when the key is absent.
    using Getter = std::function<std::optional<std::string>(const std::string& key)>;
    using Setter = std::function<void(const std::string& key, const std::string& value)>;

    float masterVolume = 1.0f;   // 0..1
    float effectsVolume = 1.0f;  // 0..1
    float musicVolume = 1.0f;    // 0..1
    bool muted = false;

    // Missing, unparseable or non-finite values keep their defaults; volumes outside 0..1
    // are clamped. Booleans accept "true"/"false"/"1"/"0".
    static AudioSettings fromValues(const Getter& get);
    // Writes all four keys; volumes in their shortest exact decimal form.
    void toValues(const Setter& set) const;

    // The factor every sound on `bus` is multiplied by: 0 when muted, else master * bus.
    float busGain(AudioBus bus) const;

    bool operator==(const AudioSettings&) const = default;
};

}  // namespace orbiclast
