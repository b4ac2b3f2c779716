#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orbiclast {

// A sound held in memory: interleaved PCM frames, mono or stereo, at one sample rate.
// Samples are floats nominally in [-1, 1]; 16-bit input is converted on construction
// (x / 32768), so a clip read from a 16-bit file converts back to the same integers.
//
// Clips are immutable once built. Backends share one clip between sources and convert it to
// their device format once, so pass clips around as std::shared_ptr<const AudioClip>.
// An invalid description (channel count other than 1 or 2, rate <= 0) yields an empty clip
// and one warning in the log; a trailing partial frame is dropped.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples);
    static AudioClip fromInt16(std::string name, int sampleRate, int channels,
                               std::span<const int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    size_t frameCount() const { return channels_ > 0 ? samples_.size() / channels_ : 0; }
    double duration() const;  // seconds
    bool empty() const { return samples_.empty(); }

    // Interleaved: frame i, channel c is samples()[i * channels() + c].
    const std::vector<float>& samples() const { return samples_; }

    // Rounded to nearest and clamped to the 16-bit range.
    std::vector<int16_t> toInt16() const;
    static int16_t toInt16(float sample);

private:
    std::string name_;
    int sampleRate_ = 44100;
    int channels_ = 1;
    std::vector<float> samples_;
};

}  // namespace orbiclast
