/*
 * Synthesises short sound effects sample by sample: noise goes through filters, sines supply
 * pitch, and envelopes made of ramps and exponential decays shape them. The random generators are
 * seeded with constants, so the same `frames` and `rate` repeat the same samples, but adding or
 * moving a random draw changes what follows it. Effects with small separate events, such as
 * bubbles or debris, scatter them at random times and add them onto the finished base. Times are
 * in seconds and pitches in hertz, so `rate` must be positive.
 */
#include "assets/EffectSynth.h"

#include <cmath>

#include "assets/SynthDsp.h"

namespace orbiclast {
namespace {

constexpr double kTwoPi = SynthDsp::kTwoPi;
// Filter sweeps re-tune every this many samples: fine enough to be inaudible, cheap enough.
constexpr int kSweepStep = 32;

// Seconds are worked out from the index rather than summed, so long clips don't drift.
double at(int i, int rate) {
    return static_cast<double>(i) / rate;
}

// A gas bubble: a decaying sine whose pitch rises as it closes, the sound of water.
void addBubble(std::vector<float>& out, int rate, double start, double f0, double tau, double amp) {
    // After six time constants the decay is down to 0.25 percent, and the closing ramp takes the
    // rest to zero.
    const double life = 6.0 * tau;
    // `start` must not be negative, since only the end of the buffer is checked; a bubble running
    // past it is cut.
    const int first = static_cast<int>(start * rate);
    const int count = static_cast<int>(life * rate);
    double phase = 0.0;
    for (int j = 0; j < count && first + j < static_cast<int>(out.size()); ++j) {
        const double t = at(j, rate);
        const double f = f0 * (1.0 + 0.9 * t / life);
        // The phase is summed because the pitch moves, up to 1.9 times f0; sin(2 pi f t) with a
        // changing f would sweep too far.
        phase += kTwoPi * f / rate;
        const double env =
            SynthDsp::ramp(t / 0.0015) * std::exp(-t / tau) * SynthDsp::ramp((life - t) / tau);
        out[first + j] += static_cast<float>(amp * env * std::sin(phase));
    }
}

struct Partial {
    double ratio, amp, tau;
};

// A struck tone: inharmonic partials decaying at their own rates after a short attack.
template <size_t N>
void addStrike(std::vector<float>& out, int rate, double start, double f0, double amp,
               const Partial (&partials)[N], double attack) {
    const int first = static_cast<int>(start * rate);
    for (int i = first; i < static_cast<int>(out.size()); ++i) {
        const double t = at(i - first, rate);
        double s = 0.0;
        for (const Partial& p : partials) {
            const double f = f0 * p.ratio;
            // Partials near or above half the sample rate would fold back as false tones. At 8000
            // Hz the limit is 3600, so the 4186 Hz partial of a 2093 Hz note is left out.
            if (f >= rate * 0.45) continue;
            s += p.amp * std::exp(-t / p.tau) * std::sin(kTwoPi * f * t);
        }
        out[i] += static_cast<float>(amp * SynthDsp::ramp(t / attack) * s);
    }
}

// Event times of a Poisson process with `perSecond` events in [from, to).
std::vector<double> scatter(SynthRandom& rng, double from, double to, double perSecond) {
    std::vector<double> times;
    // Gaps are exponentially distributed with mean 1 / perSecond, so 18 per second gives about 56
    // ms. The draw that passes `to` is used up too, and an empty or reversed range gives no
    // events.
    for (double t = from - std::log(1.0 - rng.uniform()) / perSecond; t < to;
         t -= std::log(1.0 - rng.uniform()) / perSecond) {
        times.push_back(t);
    }
    return times;
}

}  // namespace

std::vector<float> EffectSynth::waterSplash(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(101);
    Biquad band = Biquad::bandPass(rate, 3000.0, 0.9);
    double plopPhase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        // The band falls from 3300 Hz towards 500 Hz. The first pass retunes at once, so the
        // constructor's 3000 Hz is never heard.
        if (i % kSweepStep == 0)
            band.retune(Biquad::bandPass(rate, 500 + 2800 * std::exp(-t / 0.12), 0.9));
        const double splash =
            band.process(rng.noise()) * SynthDsp::ramp(t / 0.004) * std::exp(-t / 0.16) * 1.8;
        plopPhase += kTwoPi * (110.0 + 240.0 * std::exp(-t / 0.03)) / rate;
        const double plop = std::sin(plopPhase) * SynthDsp::ramp(t / 0.002) * std::exp(-t / 0.06);
        out[i] = static_cast<float>(splash + 0.45 * plop);
    }
    const double length = at(frames, rate);
    for (double start : scatter(rng, 0.03, length * 0.75, 18.0)) {
        // Drawn one by one: the order of a call's arguments is the compiler's choice.
        const double tau = rng.range(0.010, 0.030);
        const double f0 = rng.range(650.0, 1900.0);
        addBubble(out, rate, start, f0, tau, 0.35 * (1.0 - start / length));
    }
    return out;
}

std::vector<float> EffectSynth::oxygenHiss(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(202);
    SynthRandom flutterRng(203);
    Biquad high1 = Biquad::highPass(rate, 2200.0);
    Biquad high2 = Biquad::highPass(rate, 2200.0);
    Biquad band = Biquad::bandPass(rate, 6500.0, 0.8);
    Biquad flutter = Biquad::lowPass(rate, 7.0);
    const double length = at(frames, rate);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        const float n = rng.noise();
        const double hiss = 0.7 * high2.process(high1.process(n)) + 0.6 * band.process(n);
        // A 7 Hz low pass leaves very little of the noise, hence the gain of 30.
        const double wobble =
            1.0 + 0.08 * std::sin(kTwoPi * 11.0 * t) + 30.0 * flutter.process(flutterRng.noise());
        const double env = SynthDsp::ramp(t / 0.05) * (1.0 - 0.3 * t / length) *
                           SynthDsp::ramp((length - t) / 0.3);
        // The floor of 0.2 stops a deep flutter from silencing the hiss or turning its sign.
        out[i] = static_cast<float>(hiss * env * std::fmax(wobble, 0.2));
    }
    return out;
}

std::vector<float> EffectSynth::planetChime(int frames, int rate) {
    std::vector<float> out(frames);
    // Higher partials die sooner, so each note starts bright and ends nearly pure; 4.2 and 5.4 are
    // off the harmonic series and sound metallic.
    static constexpr Partial kBell[] = {{1.0, 1.0, 0.70},
                                        {2.0, 0.35, 0.40},
                                        {3.0, 0.18, 0.25},
                                        {4.2, 0.12, 0.15},
                                        {5.4, 0.06, 0.08}};
    // C6, E6, G6, C7: a rising major arpeggio.
    const double notes[] = {1046.50, 1318.51, 1567.98, 2093.00};
    const double gains[] = {0.8, 0.75, 0.75, 0.9};
    // Notes start 75 ms apart and ring to the end of the buffer, so the last, at 0.225 s, sounds
    // over the tails of the others.
    for (int n = 0; n < 4; ++n) addStrike(out, rate, 0.075 * n, notes[n], gains[n], kBell, 0.002);
    return out;
}

std::vector<float> EffectSynth::selectClick(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(909);
    Biquad high = Biquad::highPass(rate, 3000.0);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        const double tone =
            std::sin(kTwoPi * 1900.0 * t) + 0.45 * std::sin(kTwoPi * 3800.0 * t + 0.3);
        const double tick = high.process(rng.noise()) * std::exp(-t / 0.0015);
        out[i] = static_cast<float>(SynthDsp::ramp(t / 0.0006) *
                                    (tone * std::exp(-t / 0.007) + 0.6 * tick));
    }
    return out;
}

std::vector<float> EffectSynth::explosion(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(1212);
    Biquad burstFilter = Biquad::lowPass(rate, 7000.0, 0.8);
    Biquad rumbleFilter = Biquad::lowPass(rate, 180.0);
    double brown = 0.0;
    double thumpPhase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        if (i % kSweepStep == 0) {
            burstFilter.retune(Biquad::lowPass(rate, 250.0 + 7000.0 * std::exp(-t / 0.18), 0.8));
        }
        const double burst =
            burstFilter.process(rng.noise()) * SynthDsp::ramp(t / 0.002) * std::exp(-t / 0.4);
        thumpPhase += kTwoPi * (36.0 + 75.0 * std::exp(-t / 0.07)) / rate;
        const double thump = std::sin(thumpPhase) * SynthDsp::ramp(t / 0.003) * std::exp(-t / 0.3);
        // Summing noise makes it bass-heavy; the factor 0.995 leaks a little each step so that the
        // sum can't wander off.
        brown = 0.995 * brown + 0.05 * rng.noise();
        const double rumble = rumbleFilter.process(static_cast<float>(brown)) *
                              SynthDsp::ramp(t / 0.08) * std::exp(-t / 0.9);
        out[i] = static_cast<float>(burst + 1.1 * thump + 2.5 * rumble);
    }
    // Debris: short bright crackles scattered through the first second.
    Biquad crackleFilter = Biquad::bandPass(rate, 2500.0, 1.2);
    std::vector<float> debris(frames);
    for (double start : scatter(rng, 0.05, 1.0, 40.0)) {
        const double amp = rng.range(0.2, 0.5) * (1.0 - start);
        const int first = static_cast<int>(start * rate);
        // Each crackle lasts 10 ms, five time constants of its decay. In a clip shorter than a
        // second the bound on `frames` drops the late ones.
        for (int j = 0; j < rate / 100 && first + j < frames; ++j) {
            const double t = at(j, rate);
            debris[first + j] += static_cast<float>(amp * rng.noise() * SynthDsp::ramp(t / 0.0005) *
                                                    std::exp(-t / 0.002));
        }
    }
    // Debris has its own buffer so that this filter colours the crackles without touching the
    // blast.
    crackleFilter.process(debris);
    for (int i = 0; i < frames; ++i) out[i] += debris[i];
    return out;
}

std::vector<float> EffectSynth::iceBeam(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(1414);
    const double shimmer[] = {2093.0, 2637.0, 3136.0, 3951.0, 4699.0, 5588.0};
    const double tremolo[] = {5.3, 7.1, 6.2, 8.9, 9.7, 11.3};
    Biquad crackleHigh = Biquad::highPass(rate, 3000.0);
    Biquad crackleRing = Biquad::bandPass(rate, 5200.0, 5.0);
    Biquad frost = Biquad::bandPass(rate, 9000.0, 1.5);
    // Per-sample factor that takes a crackle down to 1/e in 1.5 ms, about 0.986 at 48000 Hz.
    const double crackleDecay = std::exp(-1.0 / (0.0015 * rate));
    const double crackleChance = 70.0 / rate;
    double crackleAmp = 0.0;
    const double length = at(frames, rate);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        double tone = 0.0;
        for (int k = 0; k < 6; ++k) {
            const double vibrato = 0.002 * std::sin(kTwoPi * (4.0 + k) * t);
            // Each voice swells between 0.4 and 1 of its level at its own speed, so the six don't
            // pulse together; higher voices are quieter, the last at 1 / 2.5.
            tone += (0.4 + 0.6 * (0.5 + 0.5 * std::sin(kTwoPi * tremolo[k] * t + k))) *
                    std::sin(kTwoPi * shimmer[k] * t * (1.0 + vibrato)) / (1.0 + 0.3 * k);
        }
        // About 70 times a second on average a new crackle replaces the current level instead of
        // adding to it, so the level stays at 1 or below.
        if (rng.uniform() < crackleChance) crackleAmp = rng.range(0.4, 1.0);
        crackleAmp *= crackleDecay;
        const double crackle = crackleHigh.process(static_cast<float>(rng.noise() * crackleAmp));
        const double ring = crackleRing.process(static_cast<float>(crackle));
        const double env = SynthDsp::ramp(t / 0.03) * SynthDsp::ramp((length - t) / 0.2);
        out[i] = static_cast<float>(
            env * (0.12 * tone + 1.4 * crackle + 2.5 * ring + 0.25 * frost.process(rng.noise())));
    }
    return out;
}

std::vector<float> EffectSynth::repairHum(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(1515);
    Biquad breath = Biquad::bandPass(rate, 1200.0, 0.7);
    const double length = at(frames, rate);
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        // Rises 0.85 octave over the clip, with a gentle vibrato.
        const double f =
            170.0 * std::exp2(0.85 * t / length) * (1.0 + 0.004 * std::sin(kTwoPi * 5.0 * t));
        // Vibrato aside, f goes from 170 Hz to about 306 Hz. The phase is summed and left
        // unwrapped: the 1.5 multiple below would jump if whole turns were removed.
        phase += kTwoPi * f / rate;
        double tone = 0.0;
        for (int h = 1; h <= 6; ++h) tone += std::sin(h * phase) / (h * h);
        for (int h = 1; h <= 3; ++h) tone += 0.35 * std::sin(1.5 * h * phase) / (h * h);
        tone += 0.08 * std::sin(4.0 * phase) * (0.5 + 0.5 * std::sin(kTwoPi * 3.0 * t));
        const double env = SynthDsp::ramp(t / 0.45) * (0.6 + 0.4 * t / length) *
                           SynthDsp::ramp((length - t) / 0.45);
        out[i] = static_cast<float>(env * (tone + 0.3 * breath.process(rng.noise())));
    }
    return out;
}

std::vector<float> EffectSynth::horrorDrone(int frames, int rate) {
    std::vector<float> drone(frames);
    SynthRandom rng(1616);
    // A1 with a close detune, B-flat a semitone up and the tritone: beating and unresolved.
    const double voices[] = {55.0, 55.6, 58.27, 77.78};
    const double gains[] = {1.0, 0.8, 0.5, 0.35};
    Biquad dark = Biquad::lowPass(rate, 500.0);
    Biquad wind = Biquad::lowPass(rate, 300.0);
    const double length = at(frames, rate);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        double s = 0.0;
        for (int v = 0; v < 4; ++v) {
            // Eight harmonics at 1/h make each voice buzz like a sawtooth. The two lowest voices
            // differ by 0.6 Hz, so their fundamentals beat about every 1.7 s and their upper
            // harmonics faster.
            for (int h = 1; h <= 8; ++h) s += gains[v] * std::sin(kTwoPi * voices[v] * h * t) / h;
        }
        if (i % kSweepStep == 0)
            dark.retune(Biquad::lowPass(rate, 350.0 + 200.0 * std::sin(kTwoPi * 0.25 * t)));
        const double gust = wind.process(rng.noise()) * (0.5 + 0.5 * std::sin(kTwoPi * 0.3 * t));
        const double env = SynthDsp::ramp(t / 0.6) * SynthDsp::ramp((length - t) / 0.8);
        drone[i] =
            static_cast<float>(env * (0.35 * dark.process(static_cast<float>(s)) + 1.5 * gust));
    }
    // Heartbeat: a low "lub" and a softer "dub" a quarter second later, about 63 per minute.
    const double beatLife = 0.5;
    // The condition leaves room for both thuds, so the inner loop writes without a bounds check; a
    // later second thud or a longer beatLife must be matched here. A clip of 1.12 s or less gets
    // no heartbeat.
    for (double beat = 0.35; beat + 0.27 + beatLife < length; beat += 0.95) {
        for (int half = 0; half < 2; ++half) {
            const double start = beat + 0.27 * half;
            const double amp = half == 0 ? 1.0 : 0.7;
            const int first = static_cast<int>(start * rate);
            double phase = 0.0;
            for (int j = 0; j < static_cast<int>(beatLife * rate); ++j) {
                const double t = at(j, rate);
                phase += kTwoPi * (42.0 + 38.0 * std::exp(-t / 0.04)) / rate;
                const double env = SynthDsp::ramp(t / 0.004) * std::exp(-t / 0.09) *
                                   SynthDsp::ramp((beatLife - t) / 0.1);
                drone[first + j] += static_cast<float>(2.6 * amp * env * std::sin(phase));
            }
        }
    }
    return drone;
}

std::vector<float> EffectSynth::waterJet(int frames, int rate) {
    std::vector<float> out(frames);
    SynthRandom rng(1717);
    SynthRandom gurgleRng(1718);
    Biquad rush = Biquad::bandPass(rate, 1100.0, 0.7);
    Biquad body = Biquad::lowPass(rate, 400.0);
    Biquad gurgle = Biquad::lowPass(rate, 10.0);
    const double length = at(frames, rate);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        const float n = rng.noise();
        // Slow noise swings the level around 0.6, and the floor of 0.1 keeps the jet from
        // stopping.
        const double mod = std::fmax(0.6 + 25.0 * gurgle.process(gurgleRng.noise()), 0.1);
        const double env = SynthDsp::ramp(t / 0.04) * SynthDsp::ramp((length - t) / 0.15);
        out[i] = static_cast<float>(env * mod * (0.5 * rush.process(n) + 0.3 * body.process(n)));
    }
    // The longest bubble lasts 6 * 0.03 = 0.18 s, so one started 0.25 s before the end still
    // finishes. A clip of up to 0.27 s gets none.
    for (double start : scatter(rng, 0.02, length - 0.25, 55.0)) {
        const double amp = rng.range(0.15, 0.45);
        const double tau = rng.range(0.008, 0.03);
        const double f0 = rng.range(350.0, 1400.0);
        addBubble(out, rate, start, f0, tau, amp);
    }
    return out;
}

std::vector<float> EffectSynth::neutralTone(int frames, int rate, double frequency) {
    std::vector<float> out(frames);
    for (int i = 0; i < frames; ++i) {
        const double t = at(i, rate);
        const double s =
            std::sin(kTwoPi * frequency * t) + 0.1 * std::sin(kTwoPi * 2 * frequency * t);
        // The 10 ms attack avoids a click at the start, and the 80 ms decay makes the tone a short
        // blip whatever the clip length.
        out[i] = static_cast<float>(SynthDsp::ramp(t / 0.01) * std::exp(-t / 0.08) * s);
    }
    return out;
}

}  // namespace orbiclast
