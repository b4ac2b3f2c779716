#include "assets/MusicSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "assets/SynthDsp.h"

namespace orbiclast {
namespace {

constexpr double kTwoPi = SynthDsp::kTwoPi;

// Whole cycles per loop nearest to `hz`: the frequency actually played is cycles * rate / L.
int64_t cyclesFor(double hz, int frames, int rate) {
    return std::max<int64_t>(1, std::llround(hz * frames / rate));
}

// sin(2 pi j / L) for j in [0, L): an oscillator with k whole cycles per loop reads entry
// (k * i) mod L at frame i, which is exact and repeats with the loop.
class LoopSine {
public:
    explicit LoopSine(int frames) : table_(static_cast<size_t>(frames)) {
        for (int j = 0; j < frames; ++j) {
            table_[j] = static_cast<float>(std::sin(kTwoPi * j / frames));
        }
    }
    float at(int64_t phase) const { return table_[static_cast<size_t>(phase)]; }
    float cycle(int64_t cycles, int64_t frame, int64_t offset = 0) const {
        return at((cycles * frame + offset) % static_cast<int64_t>(table_.size()));
    }
    int64_t size() const { return static_cast<int64_t>(table_.size()); }

private:
    std::vector<float> table_;
};

// Filtered noise, made periodic, with a slow swell; added to one channel of `out`.
void mixLoopNoise(std::vector<float>& out, int frames, uint64_t seed, Biquad filter, int stride,
                  int channel, const LoopSine& sine, int64_t swellCycles, double level) {
    SynthRandom rng(seed);
    std::vector<float> noise(static_cast<size_t>(frames));
    for (float& s : noise) s = rng.noise();
    filter.processLoop(noise);
    const int64_t offset = sine.size() / 3 * channel;
    for (int i = 0; i < frames; ++i) {
        const double swell = 0.55 + 0.45 * sine.cycle(swellCycles, i, offset);
        out[static_cast<size_t>(i) * stride + channel] +=
            static_cast<float>(level * swell * noise[i]);
    }
}

struct Voice {
    int64_t cycles;
    int64_t offset;  // phase at frame 0: random, so that no two partials line up at the seam
    int64_t phase = 0;
    float left, right;
    int harmonic;  // which harmonic of its note, for the slow timbre drift
};

struct Chord {
    std::vector<double> pad;    // Hz
    double bass;                // Hz
    std::vector<double> bells;  // Hz, the notes the bells pick from while it sounds
};

}  // namespace

std::vector<float> MusicSynth::laserHum(int frames, int rate, float peak) {
    std::vector<float> out(static_cast<size_t>(frames));
    const LoopSine sine(frames);
    const int64_t base = cyclesFor(100.0, frames, rate);
    const int64_t beating = base + std::max<int64_t>(1, cyclesFor(0.5, frames, rate));
    const int64_t whine = cyclesFor(1500.0, frames, rate);
    const int64_t vibrato = cyclesFor(6.0, frames, rate);
    const int64_t pulse = cyclesFor(8.0, frames, rate);
    const double nyquist = rate * 0.45;
    // Start both saws half a period in, on their calm ramp, and the whine anywhere: partials
    // that all began at phase 0 would line up into a steep edge right at the seam.
    const int64_t halfPeriod = frames / (2 * base);
    SynthRandom rng(3000);
    const int64_t beatShift = static_cast<int64_t>(rng.next() % static_cast<uint64_t>(frames));
    const int64_t whineOffset = static_cast<int64_t>(rng.next() % static_cast<uint64_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double s = 0.0;
        // A buzzing sawtooth and a second one half a hertz above it, so the hum throbs.
        for (int h = 1; h <= 30; ++h) {
            if (static_cast<double>(base * h) * rate / frames > nyquist) break;
            const double rolloff = h <= 12 ? 1.0 : std::exp(-(h - 12) / 6.0);
            s += rolloff / h * sine.cycle(base * h, i + halfPeriod);
            if (h <= 12) s += 0.5 / h * sine.cycle(beating * h, i + beatShift);
        }
        const double whinePhase =
            kTwoPi * static_cast<double>((whine * i + whineOffset) % frames) / frames +
            0.6 * sine.cycle(vibrato, i);
        s += 0.1 * std::sin(whinePhase);
        out[i] = static_cast<float>(s * (1.0 + 0.18 * sine.cycle(pulse, i)));
    }
    mixLoopNoise(out, frames, 3003, Biquad::bandPass(rate, 4500.0, 1.2), 1, 0, sine,
                 cyclesFor(40.0, frames, rate), 0.12);
    SynthDsp::removeMean(out);
    SynthDsp::normalize(out, peak);
    return out;
}

std::vector<float> MusicSynth::music(int frames, int rate, float peak) {
    const LoopSine sine(frames);
    const int64_t loop = frames;
    // i - VI - III - v in D minor: Dm9, B-flat maj7, F maj9, Am7.
    const std::vector<Chord> chords = {
        {{146.83, 220.00, 261.63, 329.63, 349.23},
         73.42,
         {587.33, 698.46, 880.00, 1046.50, 659.26}},
        {{116.54, 174.61, 220.00, 261.63, 293.66},
         58.27,
         {587.33, 698.46, 880.00, 466.16, 1046.50}},
        {{174.61, 220.00, 261.63, 329.63, 392.00},
         87.31,
         {698.46, 880.00, 1046.50, 659.26, 783.99}},
        {{110.00, 164.81, 196.00, 261.63, 329.63}, 55.00, {440.00, 523.25, 659.26, 783.99, 880.00}},
    };
    const int chordCount = static_cast<int>(chords.size());
    const double span = static_cast<double>(frames) / rate / chordCount;  // seconds per chord
    const double crossfade = std::min(6.0, span * 0.4);

    std::vector<std::vector<Voice>> voices(chords.size());
    SynthRandom phases(6400);
    auto anyPhase = [&] {
        return static_cast<int64_t>(phases.next() % static_cast<uint64_t>(loop));
    };
    for (size_t c = 0; c < chords.size(); ++c) {
        int n = 0;
        for (double hz : chords[c].pad) {
            const int64_t k = cyclesFor(hz, frames, rate);
            const int64_t detune = std::max<int64_t>(1, std::llround(k * 0.0012));
            const float wide = (n++ % 2 == 0) ? 0.8f : 0.45f;
            for (int h = 1; h <= 6; ++h) {
                const float a = static_cast<float>(std::pow(h, -1.7));
                voices[c].push_back(
                    {(k - detune) * h, anyPhase(), 0, a * wide, a * (1.25f - wide), h});
                voices[c].push_back(
                    {(k + detune) * h, anyPhase(), 0, a * (1.25f - wide), a * wide, h});
            }
        }
        const int64_t root = cyclesFor(chords[c].bass, frames, rate);
        const float bassAmp[] = {1.1f, 0.33f, 0.11f};
        for (int h = 1; h <= 3; ++h) {
            voices[c].push_back({root * h, anyPhase(), 0, bassAmp[h - 1], bassAmp[h - 1], 0});
            voices[c].push_back(
                {(root + 1) * h, anyPhase(), 0, 0.5f * bassAmp[h - 1], 0.5f * bassAmp[h - 1], 0});
        }
    }

    std::vector<float> out(static_cast<size_t>(frames) * 2);
    const int64_t drift = 2;  // timbre drifts with a period of half the loop
    std::vector<bool> sounding(chords.size(), false);
    for (int64_t i = 0; i < loop; ++i) {
        const double t = static_cast<double>(i) / rate;
        float drifts[7] = {1.0f};
        for (int h = 1; h <= 6; ++h) {
            drifts[h] = h == 1 ? 1.0f : 0.55f + 0.45f * sine.cycle(drift, i, loop / 12 * h);
        }
        double left = 0.0;
        double right = 0.0;
        for (int c = 0; c < chordCount; ++c) {
            // Position relative to this chord's start, wrapped into [-L/2, L/2).
            const double length = static_cast<double>(frames) / rate;
            double u = std::fmod(t - c * span + 1.5 * length, length) - 0.5 * length;
            const double w = SynthDsp::ramp((u + crossfade / 2) / crossfade) *
                             (1.0 - SynthDsp::ramp((u - span + crossfade / 2) / crossfade));
            if (w <= 0.0) {
                sounding[c] = false;
                continue;
            }
            if (!sounding[c]) {
                for (Voice& v : voices[c]) v.phase = (v.cycles * i + v.offset) % loop;
                sounding[c] = true;
            }
            double l = 0.0;
            double r = 0.0;
            for (Voice& v : voices[c]) {
                const float s = sine.at(v.phase) * drifts[v.harmonic];
                l += s * v.left;
                r += s * v.right;
                v.phase += v.cycles;
                if (v.phase >= loop) v.phase %= loop;
            }
            left += w * l;
            right += w * r;
        }
        out[2 * i] = static_cast<float>(left);
        out[2 * i + 1] = static_cast<float>(right);
    }

    // Bells: sparse notes from the sounding chord, rung into a loop-sized buffer. A note
    // that outlasts the loop wraps to its start, where the loop will be when it rings.
    std::vector<float> bellLeft(static_cast<size_t>(frames));
    std::vector<float> bellRight(static_cast<size_t>(frames));
    SynthRandom rng(6464);
    const double length = static_cast<double>(frames) / rate;
    const double steps[] = {1.5, 2.0, 2.5, 3.0, 4.0};
    const double ratios[] = {1.0, 2.0, 2.76, 4.1};
    const double partAmps[] = {1.0, 0.3, 0.18, 0.06};
    const double decays[] = {2.2, 1.2, 0.6, 0.3};
    const double ring = 10.0;
    for (double start = 1.5; start < length - 0.5; start += steps[rng.next() % 5]) {
        const Chord& chord = chords[std::min(chordCount - 1, static_cast<int>(start / span))];
        const double hz = chord.bells[rng.next() % chord.bells.size()];
        const double amp = rng.range(0.25, 0.4);
        const double pan = rng.range(0.25, 0.75);
        const int64_t first = std::llround(start * rate);
        double c[4], s[4], x[4], y[4], decay[4], level[4];
        for (int p = 0; p < 4; ++p) {
            decay[p] = std::exp(-1.0 / (decays[p] * rate));
            level[p] = partAmps[p];
            c[p] = std::cos(kTwoPi * hz * ratios[p] / rate);
            s[p] = std::sin(kTwoPi * hz * ratios[p] / rate);
            x[p] = 1.0;
            y[p] = 0.0;
        }
        const auto count = static_cast<int64_t>(ring * rate);
        for (int64_t j = 0; j < count; ++j) {
            const double tj = static_cast<double>(j) / rate;
            double v = 0.0;
            for (int p = 0; p < 4; ++p) {
                v += level[p] * y[p];
                level[p] *= decay[p];
                const double nx = x[p] * c[p] - y[p] * s[p];
                y[p] = x[p] * s[p] + y[p] * c[p];
                x[p] = nx;
            }
            v *= amp * SynthDsp::ramp(tj / 0.012) * SynthDsp::ramp((ring - tj) / 2.0);
            const size_t k = static_cast<size_t>((first + j) % loop);
            bellLeft[k] += static_cast<float>(v * (1.0 - pan));
            bellRight[k] += static_cast<float>(v * pan);
        }
    }
    // Echoes, different on each side, wrapped around the loop like the notes.
    const auto echoL = static_cast<int64_t>(0.75 * rate);
    const auto echoR = static_cast<int64_t>(1.0 * rate);
    for (int64_t i = 0; i < loop; ++i) {
        double l = bellLeft[i];
        double r = bellRight[i];
        double g = 1.0;
        for (int e = 1; e <= 6; ++e) {
            g *= 0.4;
            l += g * bellRight[((i - e * echoL) % loop + loop) % loop];
            r += g * bellLeft[((i - e * echoR) % loop + loop) % loop];
        }
        out[2 * i] += static_cast<float>(2.2 * l);
        out[2 * i + 1] += static_cast<float>(2.2 * r);
    }

    const int64_t swell = cyclesFor(1.0 / 16.0, frames, rate);
    for (int ch = 0; ch < 2; ++ch) {
        mixLoopNoise(out, frames, 7007 + ch, Biquad::bandPass(rate, 700.0, 0.6), 2, ch, sine, swell,
                     0.35);
    }

    for (int ch = 0; ch < 2; ++ch) {
        double sum = 0.0;
        for (int i = 0; i < frames; ++i) sum += out[2 * static_cast<size_t>(i) + ch];
        const auto mean = static_cast<float>(sum / frames);
        for (int i = 0; i < frames; ++i) out[2 * static_cast<size_t>(i) + ch] -= mean;
    }
    SynthDsp::normalize(out, peak);
    return out;
}

}  // namespace orbiclast
