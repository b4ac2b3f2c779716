/*
 * Supplies the random numbers, filters and buffer helpers that sounds are synthesised from. A
 * Biquad comes from one of three factories, which share design(), and then carries its state from
 * sample to sample, so one filter object serves one continuous signal. The SynthDsp helpers keep
 * no state and change the buffer in place.
 */
#include "assets/SynthDsp.h"

#include <algorithm>
#include <cmath>

namespace orbiclast {

// The state only steps by an odd constant, with wrap-around intended; the shifts and
// multiplications scramble a copy of it.
uint64_t SynthRandom::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SynthRandom::uniform() {
    // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and
    // never rounds up to 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

namespace {

struct Design {
    double cosW, alpha;
};

Design design(double rate, double frequency, double q) {
    // Keeps the angle below pi, so the sine and alpha stay positive for a positive `q`. At a rate
    // of 44100 the limit is 21609 Hz.
    const double nyquistSafe = std::min(frequency, rate * 0.49);
    const double w = SynthDsp::kTwoPi * nyquistSafe / rate;
    return {std::cos(w), std::sin(w) / (2.0 * q)};
}

}  // namespace

// All coefficients are divided by a0, so process() needs no division. A constant input passes with
// gain 1.
Biquad Biquad::lowPass(double rate, double cutoff, double q) {
    const Design d = design(rate, cutoff, q);
    const double a0 = 1.0 + d.alpha;
    Biquad f;
    f.b0_ = (1.0 - d.cosW) / 2.0 / a0;
    f.b1_ = (1.0 - d.cosW) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * d.cosW / a0;
    f.a2_ = (1.0 - d.alpha) / a0;
    return f;
}

Biquad Biquad::highPass(double rate, double cutoff, double q) {
    const Design d = design(rate, cutoff, q);
    const double a0 = 1.0 + d.alpha;
    Biquad f;
    f.b0_ = (1.0 + d.cosW) / 2.0 / a0;
    // The three b coefficients sum to zero, which is what blocks a constant input.
    f.b1_ = -(1.0 + d.cosW) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2.0 * d.cosW / a0;
    f.a2_ = (1.0 - d.alpha) / a0;
    return f;
}

Biquad Biquad::bandPass(double rate, double centre, double q) {
    const Design d = design(rate, centre, q);
    const double a0 = 1.0 + d.alpha;
    Biquad f;
    f.b0_ = d.alpha / a0;
    f.b1_ = 0.0;
    f.b2_ = -d.alpha / a0;
    f.a1_ = -2.0 * d.cosW / a0;
    f.a2_ = (1.0 - d.alpha) / a0;
    return f;
}

// Leaves z1_ and z2_ alone; assigning the whole filter would reset them and could click.
void Biquad::retune(const Biquad& d) {
    b0_ = d.b0_;
    b1_ = d.b1_;
    b2_ = d.b2_;
    a1_ = d.a1_;
    a2_ = d.a2_;
}

float Biquad::process(float x) {
    const double y = b0_ * x + z1_;
    // Uses the old z2_, so it must come before the next line.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

void Biquad::process(std::vector<float>& samples) {
    for (float& s : samples) s = process(s);
}

void Biquad::processLoop(std::vector<float>& samples) {
    // Only the state this pass leaves behind matters; its output is dropped.
    for (float s : samples) process(s);
    process(samples);
}

double SynthDsp::ramp(double x) {
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    const double s = std::sin(0.5 * kPi * x);
    return s * s;
}

void SynthDsp::removeDc(std::vector<float>& samples, int rate) {
    Biquad::highPass(rate, 20.0).process(samples);
    // The filter starts from rest, so a small mean can remain after it.
    removeMean(samples);
}

void SynthDsp::removeMean(std::vector<float>& samples) {
    if (samples.empty()) return;
    double sum = 0.0;
    for (float s : samples) sum += s;
    const auto mean = static_cast<float>(sum / static_cast<double>(samples.size()));
    for (float& s : samples) s -= mean;
}

void SynthDsp::fadeEdges(std::vector<float>& samples, int rate, double inSeconds,
                         double outSeconds) {
    const size_t n = samples.size();
    if (n == 0) return;
    // At least one frame, so the end samples reach 0 even for a zero-length fade. With 4 frames
    // the gains are 0, 0.15, 0.5, 0.85, then 1. Overlapping fades multiply.
    const auto inFrames = std::max<size_t>(1, static_cast<size_t>(inSeconds * rate));
    const auto outFrames = std::max<size_t>(1, static_cast<size_t>(outSeconds * rate));
    for (size_t i = 0; i < n; ++i) {
        double g = 1.0;
        if (i < inFrames) g *= ramp(static_cast<double>(i) / static_cast<double>(inFrames));
        const size_t fromEnd = n - 1 - i;
        if (fromEnd < outFrames) {
            g *= ramp(static_cast<double>(fromEnd) / static_cast<double>(outFrames));
        }
        samples[i] = static_cast<float>(samples[i] * g);
    }
}

float SynthDsp::peak(const std::vector<float>& samples) {
    float p = 0.0f;
    for (float s : samples) p = std::max(p, std::fabs(s));
    return p;
}

void SynthDsp::normalize(std::vector<float>& samples, float target) {
    const float p = peak(samples);
    if (p <= 0.0f) return;
    // Raises as well as lowers: a peak of 0.5 with a target of 0.9 gives a gain of 1.8.
    const float g = target / p;
    for (float& s : samples) s *= g;
}

}  // namespace orbiclast
