#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/AudioClip.h"

namespace orbiclast {

// RIFF/WAVE files with 16-bit PCM samples, mono or stereo.
//
// Writing converts the clip's float samples to 16 bits (AudioClip::toInt16). Reading accepts
// plain PCM and WAVE_FORMAT_EXTENSIBLE PCM, skips chunks it does not know, and rejects
// anything else (other sample sizes, more than two channels, a data chunk that runs past the
// end of the file) with a reason in `error` instead of guessing.
class Wav {
public:
    static std::vector<uint8_t> encode(const AudioClip& clip);
    static std::optional<AudioClip> decode(std::span<const uint8_t> bytes, std::string name,
                                           std::string* error = nullptr);

    // Writes with Files::writeAtomically, so `path` is either the old file or the complete new
    // one, and a link planted beside it is never followed.
    static bool write(const std::string& path, const AudioClip& clip, std::string* error = nullptr);
    // The clip is named after the file's stem.
    static std::optional<AudioClip> read(const std::string& path, std::string* error = nullptr);
};

}  // namespace orbiclast
