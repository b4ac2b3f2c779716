#include "platform/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace orbiclast {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<float> samples)
    : name_(std::move(name)) {
    if ((channels != 1 && channels != 2) || sampleRate <= 0) {
        Log::warning("audio clip '" + name_ + "': unsupported format (" + std::to_string(channels) +
                     " channels, " + std::to_string(sampleRate) + " Hz); using an empty clip");
        return;
    }
    sampleRate_ = sampleRate;
    channels_ = channels;
    samples_ = std::move(samples);
    samples_.resize(samples_.size() - samples_.size() % channels_);
}

AudioClip AudioClip::fromInt16(std::string name, int sampleRate, int channels,
                               std::span<const int16_t> samples) {
    std::vector<float> converted(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(),
                   [](int16_t s) { return static_cast<float>(s) / 32768.0f; });
    return AudioClip(std::move(name), sampleRate, channels, std::move(converted));
}

double AudioClip::duration() const {
    return static_cast<double>(frameCount()) / static_cast<double>(sampleRate_);
}

int16_t AudioClip::toInt16(float sample) {
    if (!(sample == sample)) return 0;  // NaN
    const float scaled = sample * 32768.0f;
    if (scaled >= 32767.5f) return 32767;
    if (scaled <= -32768.5f) return -32768;
    // Rounds half away from zero, as std::round, without its library call: clips of minutes
    // are converted on every start. Within this range the fraction is exact.
    const int whole = static_cast<int>(scaled);
    const float fraction = scaled - static_cast<float>(whole);
    return static_cast<int16_t>(whole + (fraction >= 0.5f) - (fraction <= -0.5f));
}

std::vector<int16_t> AudioClip::toInt16() const {
    std::vector<int16_t> out(samples_.size());
    std::transform(samples_.begin(), samples_.end(), out.begin(),
                   [](float s) { return toInt16(s); });
    return out;
}

}  // namespace orbiclast
