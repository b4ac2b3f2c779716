#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "assets/SoundLibrary.h"
#include "assets/SoundSynth.h"

namespace orbiclast {
namespace {

struct Measures {
    double peak = 0, rms = 0, mean = 0;
    double low = 0, high = 0;  // share of energy below ~200 Hz and above ~3 kHz
    double crossingsPerSecond = 0;
    double front = 0;  // share of energy in the first quarter: struck sounds are front-loaded
};

// Plain measurements, independent of the synthesiser's own filters.
Measures measure(const AudioClip& clip, int channel) {
    const auto& s = clip.samples();
    const int stride = clip.channels();
    const size_t frames = clip.frameCount();
    auto onePole = [&](double hz) { return 1.0 - std::exp(-2.0 * M_PI * hz / clip.sampleRate()); };
    const double aLow = onePole(200.0);
    const double aHigh = onePole(3000.0);
    double l1 = 0, l2 = 0, h1 = 0, h2 = 0, total = 0, low = 0, high = 0, sum = 0, front = 0;
    size_t crossings = 0;
    Measures m;
    for (size_t i = 0; i < frames; ++i) {
        const double x = s[i * stride + channel];
        l1 += aLow * (x - l1);
        l2 += aLow * (l1 - l2);
        h1 += aHigh * (x - h1);
        h2 += aHigh * (h1 - h2);
        total += x * x;
        if (i < frames / 4) front += x * x;
        low += l2 * l2;
        high += (x - h2) * (x - h2);
        sum += x;
        m.peak = std::max(m.peak, std::fabs(x));
        if (i > 0 && (x >= 0) != (s[(i - 1) * stride + channel] >= 0)) ++crossings;
    }
    m.rms = std::sqrt(total / frames);
    m.mean = sum / frames;
    m.low = low / total;
    m.high = high / total;
    m.crossingsPerSecond = crossings / clip.duration();
    m.front = front / total;
    return m;
}

uint64_t fnv(const std::vector<std::shared_ptr<const AudioClip>>& clips) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const auto& clip : clips) {
        for (int16_t v : clip->toInt16()) {
            const auto u = static_cast<uint16_t>(v);
            h = (h ^ (u & 0xFF)) * 0x100000001B3ull;
            h = (h ^ (u >> 8)) * 0x100000001B3ull;
        }
    }
    return h;
}

// Synthesising the music takes a moment: make everything once for the whole suite.
class SynthesizedSounds : public testing::Test {
protected:
    static void SetUpTestSuite() {
        set = new SoundSet(SoundLibrary::synthesizeAll());
        all = new std::vector<std::shared_ptr<const AudioClip>>(set->effects);
        all->push_back(set->laserHum);
        all->push_back(set->music);
    }
    static void TearDownTestSuite() {
        delete set;
        delete all;
    }
    static const AudioClip& clip(int index) { return *set->effects.at(index); }

    static SoundSet* set;
    static std::vector<std::shared_ptr<const AudioClip>>* all;  // catalogue order
};

SoundSet* SynthesizedSounds::set = nullptr;
std::vector<std::shared_ptr<const AudioClip>>* SynthesizedSounds::all = nullptr;

TEST_F(SynthesizedSounds, TableHoldsEverySlotTheGamePlays) {
    ASSERT_EQ(set->effects.size(), 18u);
    const std::set<int> used = {1, 2, 5, 9, 12, 14, 15, 16, 17};
    const auto& catalogue = SoundSynth::catalogue();
    ASSERT_EQ(catalogue.size(), 20u);
    for (int i = 0; i < 18; ++i) {
        EXPECT_EQ(catalogue[i].tableIndex, i);
        EXPECT_EQ(catalogue[i].used, used.count(i) == 1) << i;
        EXPECT_FALSE(catalogue[i].loop) << i;
    }
    EXPECT_TRUE(SoundSynth::laserHumInfo().loop);
    EXPECT_TRUE(SoundSynth::musicInfo().loop);
    EXPECT_EQ(SoundSynth::musicInfo().channels, 2);
    EXPECT_TRUE(SoundSynth::effect(18).empty());
    EXPECT_TRUE(SoundSynth::effect(-1).empty());
}

TEST_F(SynthesizedSounds, EveryClipIsLevelledCenteredAndAudible) {
    const auto& catalogue = SoundSynth::catalogue();
    for (size_t n = 0; n < all->size(); ++n) {
        const AudioClip& c = *(*all)[n];
        const SoundInfo& info = catalogue[n];
        SCOPED_TRACE(info.name);
        EXPECT_EQ(c.name(), info.name);
        EXPECT_EQ(c.sampleRate(), 44100);
        EXPECT_EQ(c.channels(), info.channels);
        EXPECT_EQ(static_cast<int>(c.frameCount()), info.frames);
        for (int ch = 0; ch < c.channels(); ++ch) {
            const Measures m = measure(c, ch);
            EXPECT_LE(m.peak, 0.8913) << "above -1 dBFS";  // 10^(-1/20)
            EXPECT_LT(std::fabs(m.mean), 1e-3) << "DC offset";
            EXPECT_GT(m.rms, info.used ? 0.05 : 0.02) << "too quiet";
        }
        if (!info.loop) {
            // One-shots start and end at silence: no click at either edge.
            EXPECT_LE(std::fabs(c.samples().front()), 1.0f / 32768) << "click at start";
            EXPECT_LE(std::fabs(c.samples().back()), 1.0f / 32768) << "click at end";
        }
    }
}

TEST_F(SynthesizedSounds, DurationsSuitTheirUse) {
    EXPECT_LE(clip(9).duration(), 0.1) << "a selection click is short";
    EXPECT_GE(clip(12).duration(), 1.5) << "an explosion decays";
    // Held beams replay their clip whenever it ends: long enough not to stutter.
    for (int beam : {14, 15, 16, 17}) EXPECT_GE(clip(beam).duration(), 1.0) << beam;
    for (int i = 0; i < 18; ++i) EXPECT_LE(clip(i).duration(), 5.0) << i;
    EXPECT_GE(set->music->duration(), 60.0);
    EXPECT_GE(set->laserHum->duration(), 1.0);
}

// Each sound sounds like what it is meant to be, so a swapped slot shows up here.
TEST_F(SynthesizedSounds, EachSoundHasItsOwnCharacter) {
    const struct {
        int index;  // -1 laser hum
        const char* what;
        double minLow, maxLow, minHigh, maxHigh, minCrossings, maxCrossings, minFront, maxFront;
    } cases[] = {
        {1, "splash: bright noisy burst", 0, 0.2, 0.3, 1, 1000, 1e9, 0.6, 1},
        {2, "hiss: steady high noise", 0, 0.02, 0.8, 1, 5000, 1e9, 0.1, 0.45},
        {5, "chime: ringing high tones", 0, 0.02, 0.2, 0.8, 1000, 4000, 0.4, 0.8},
        {9, "click: bright tick", 0, 0.05, 0.3, 1, 1000, 1e9, 0.8, 1},
        {12, "explosion: low thump and rumble", 0.5, 1, 0, 0.2, 0, 500, 0.6, 1},
        {14, "ice beam: steady high crackle", 0, 0.02, 0.7, 1, 3000, 1e9, 0.1, 0.45},
        {15, "repair hum: rising mid-range tone", 0.05, 0.4, 0, 0.1, 150, 600, 0, 0.25},
        {16, "horror: sustained low drone", 0.5, 1, 0, 0.05, 0, 200, 0.1, 0.45},
        {17, "water jet: steady mid-band gush", 0, 0.1, 0.1, 0.6, 1000, 5000, 0.1, 0.45},
        {-1, "laser: steady low buzz", 0.2, 0.8, 0, 0.1, 100, 500, 0.1, 0.45},
    };
    auto within = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
    for (const auto& c : cases) {
        const Measures m = measure(c.index < 0 ? *set->laserHum : clip(c.index), 0);
        EXPECT_TRUE(within(m.low, c.minLow, c.maxLow)) << c.what << ": low " << m.low;
        EXPECT_TRUE(within(m.high, c.minHigh, c.maxHigh)) << c.what << ": high " << m.high;
        EXPECT_TRUE(within(m.crossingsPerSecond, c.minCrossings, c.maxCrossings))
            << c.what << ": " << m.crossingsPerSecond << " crossings/s";
        EXPECT_TRUE(within(m.front, c.minFront, c.maxFront)) << c.what << ": front " << m.front;
    }
}

TEST_F(SynthesizedSounds, UnusedSlotsHaveDistinctPitches) {
    double previous = 0;
    for (int i : {0, 3, 4, 6, 7, 8, 10, 11, 13}) {
        const double crossings = measure(clip(i), 0).crossingsPerSecond;
        EXPECT_GT(crossings, previous * 1.03) << i;
        previous = crossings;
    }
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * (values.size() - 1))];
}

// Played as a loop, the seam must be an ordinary place of the wave. A break there (a partial
// that does not complete whole cycles, a note cut off) is a burst of high frequencies, which
// a fourth difference (a steep high-pass) shows as a spike; a fade is a dip in loudness.
// So the seam may be neither spikier than 99% of the loop's other places nor quieter than
// its quietest 1%.
TEST_F(SynthesizedSounds, LoopsHaveNoSeam) {
    for (const auto& loop : {set->laserHum, set->music}) {
        const auto& s = loop->samples();
        const int stride = loop->channels();
        const auto frames = static_cast<long>(loop->frameCount());
        for (int ch = 0; ch < stride; ++ch) {
            SCOPED_TRACE(loop->name() + " channel " + std::to_string(ch));
            auto x = [&](long i) {
                return static_cast<double>(
                    s[static_cast<size_t>((i % frames + frames) % frames) * stride + ch]);
            };
            auto spike = [&](long i) {
                return std::fabs(x(i - 2) - 4 * x(i - 1) + 6 * x(i) - 4 * x(i + 1) + x(i + 2));
            };
            double seamSpike = 0;
            for (long i = -4; i <= 4; ++i) seamSpike = std::max(seamSpike, spike(i));
            std::vector<double> spikes;
            for (long i = 8; i < frames - 8; ++i) spikes.push_back(spike(i));
            EXPECT_LE(seamSpike, percentile(spikes, 0.99));

            const long half = loop->sampleRate() / 100;  // 20 ms windows
            auto loudness = [&](long centre) {
                double e = 0;
                for (long i = centre - half; i < centre + half; ++i) e += x(i) * x(i);
                return std::sqrt(e / (2 * half));
            };
            std::vector<double> elsewhere;
            for (long c = 2 * half; c < frames - 2 * half; c += half)
                elsewhere.push_back(loudness(c));
            EXPECT_GE(loudness(0), 0.8 * percentile(elsewhere, 0.01));
        }
    }
}

TEST_F(SynthesizedSounds, SynthesisIsDeterministic) {
    for (const SoundInfo& info : SoundSynth::catalogue()) {
        if (info.name == SoundSynth::musicInfo().name) continue;  // covered by the hash below
        EXPECT_EQ(SoundSynth::synthesize(info).samples(), SoundSynth::synthesize(info).samples())
            << info.name;
    }
    // Changes only on purpose: when a sound is changed, bump SoundSynth::kVersion (so old
    // caches are not used) and put the new value here.
    constexpr uint64_t kGolden = 0x5907cb9bdd8b823cull;
    char printed[32];
    std::snprintf(printed, sizeof printed, "0x%016llxull",
                  static_cast<unsigned long long>(fnv(*all)));
    EXPECT_EQ(fnv(*all), kGolden) << "sounds changed; new hash " << printed;
}

}  // namespace
}  // namespace orbiclast
