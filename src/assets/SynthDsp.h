#pragma once

#include <cstdint>
#include <vector>

namespace orbiclast {

// Pseudo-random numbers for sound synthesis (splitmix64). Written out here rather than taken
// from <random>, whose distributions differ between standard libraries, so a seed gives the
// same sound everywhere.
class SynthRandom {
public:
    explicit SynthRandom(uint64_t seed) : state_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    float noise() { return static_cast<float>(2.0 * uniform() - 1.0); }  // white, [-1, 1)

private:
    uint64_t state_;
};

// A second-order filter after the RBJ audio-EQ cookbook, run in double precision
// (transposed direct form II). Coefficients can be swapped while running (retune) for
// sweeps; the state carries over so the sweep stays smooth.
class Biquad {
public:
    static Biquad lowPass(double rate, double cutoff, double q = 0.7071);
    static Biquad highPass(double rate, double cutoff, double q = 0.7071);
    static Biquad bandPass(double rate, double centre, double q);  // 0 dB at the centre

    void retune(const Biquad& design);
    float process(float x);
    void process(std::vector<float>& samples);
    // Filters a buffer that will be played as a loop: runs it twice and keeps the second
    // pass, whose start continues from the end of the first, so the result loops seamlessly
    // (for filters whose memory is short against the buffer).
    void processLoop(std::vector<float>& samples);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// Whole-buffer helpers for mono sample buffers.
struct SynthDsp {
    static constexpr double kPi = 3.14159265358979323846;
    static constexpr double kTwoPi = 2.0 * kPi;

    // 0 below 0, 1 above 1, a raised-cosine (sin²) ramp between: no corner at either end.
    static double ramp(double x);

    // High-pass at 20 Hz, then the remaining mean removed.
    static void removeDc(std::vector<float>& samples, int rate);
    // Mean removed only: keeps a loop seamless (a filter would not).
    static void removeMean(std::vector<float>& samples);
    // Raised-cosine fade in and out; the first and last samples become exactly 0.
    static void fadeEdges(std::vector<float>& samples, int rate, double inSeconds,
                          double outSeconds);
    // Scales so the largest magnitude equals `peak` (a silent buffer stays silent).
    static void normalize(std::vector<float>& samples, float peak);
    static float peak(const std::vector<float>& samples);
};

}  // namespace orbiclast
