/*
 * Builds the list of sounds from the table's slot names and a set of recipes, then renders any
 * entry of it to a 16-bit clip. A table sound runs through its generator and a shared chain of DC
 * removal, edge fades and peak scaling, while the laser hum and the music come from their own
 * generators and skip that chain. Lengths and channel counts are fixed in the catalogue, and
 * synthesis takes its frame count from there. The catalogue's order matters, because entries are
 * looked up by position.
 */
#include "assets/SoundSynth.h"

#include <cmath>
#include <cstdio>

#include "assets/EffectSynth.h"
#include "assets/MusicSynth.h"
#include "assets/SynthDsp.h"
#include "audio/SoundTable.h"
#include "platform/Assert.h"

namespace orbiclast {
namespace {

constexpr int kRate = SoundSynth::kSampleRate;

using Generator = std::vector<float> (*)(int frames, int rate);

// How to render one table sound: length and fades in seconds, and the peak its samples are scaled
// to.
struct Recipe {
    const char* name;
    double seconds;
    Generator make;  // nullptr: a neutral tone
    float peak;
    double fadeIn, fadeOut;
};

// The recipe of each sound of the table, by name. Peaks balance them against each other: the
// game plays all of them at full source volume except the click (one fifth).
const Recipe kRecipes[] = {
    {"neutral_tone", 0.2, nullptr, 0.2f, 0.005, 0.05},
    {"water_splash", 1.0, &EffectSynth::waterSplash, 0.8f, 0.002, 0.05},
    {"oxygen_hiss", 1.3, &EffectSynth::oxygenHiss, 0.5f, 0.01, 0.05},
    {"planet_added_chime", 1.6, &EffectSynth::planetChime, 0.7f, 0.002, 0.1},
    {"select_click", 0.05, &EffectSynth::selectClick, 0.8f, 0.0005, 0.008},
    {"explosion", 2.6, &EffectSynth::explosion, 0.89f, 0.002, 0.2},
    {"ice_beam", 1.6, &EffectSynth::iceBeam, 0.7f, 0.005, 0.05},
    {"repair_hum", 2.0, &EffectSynth::repairHum, 0.6f, 0.01, 0.05},
    {"horror_drone", 4.0, &EffectSynth::horrorDrone, 0.85f, 0.01, 0.1},
    {"water_jet", 1.6, &EffectSynth::waterJet, 0.7f, 0.005, 0.05},
};

// The recipe of table slot `slot`.
const Recipe& recipeOf(int slot) {
    // A string_view makes the comparison below go by characters, not by pointer.
    const std::string_view name = SoundTable::kNames[static_cast<size_t>(slot)];
    for (const Recipe& recipe : kRecipes) {
        if (recipe.name == name) return recipe;
    }
    ORB_ASSERT(false, "every sound of the table has a recipe");
    return kRecipes[0];
}

// The two loops have no recipe; their generators receive the peak directly.
constexpr double kLaserHumSeconds = 2.0;
constexpr float kLaserHumPeak = 0.6f;
constexpr double kMusicSeconds = 64.0;
constexpr float kMusicPeak = 0.6f;

// Rounds to the nearest frame, so a product a hair below a whole number does not lose one: 0.05 s
// at 44100 Hz gives 2205 frames.
int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

std::vector<SoundInfo> buildCatalogue() {
    std::vector<SoundInfo> list;
    for (int i = 0; i < SoundSynth::kTableSize; ++i) {
        const Recipe& recipe = recipeOf(i);
        char stem[64];
        // The two-digit index keeps names distinct when several slots share a recipe; slot 3 with
        // the neutral tone becomes "03_neutral_tone".
        std::snprintf(stem, sizeof stem, "%02d_%s", i, recipe.name);
        list.push_back({stem, i, framesFor(recipe.seconds), 1, recipe.make != nullptr, false});
    }
    // These two must follow the table in this order, since laserHumInfo() and musicInfo() find
    // them at kTableSize and kTableSize + 1.
    list.push_back({"laser_hum", -1, framesFor(kLaserHumSeconds), 1, true, true});
    list.push_back({"music", -1, framesFor(kMusicSeconds), 2, true, true});
    return list;
}

// Converts the samples to 16 bits and back, so the clip holds just the values a WAV file can store
// and its checksum survives the cache.
AudioClip finish(const SoundInfo& info, std::vector<float> samples) {
    const AudioClip exact(info.name, kRate, info.channels, std::move(samples));
    return AudioClip::fromInt16(info.name, kRate, info.channels, exact.toInt16());
}

}  // namespace

// Built on the first call and kept until the program ends, so references to its entries stay
// valid.
const std::vector<SoundInfo>& SoundSynth::catalogue() {
    static const std::vector<SoundInfo> list = buildCatalogue();
    return list;
}

const SoundInfo& SoundSynth::laserHumInfo() {
    return catalogue()[kTableSize];
}
const SoundInfo& SoundSynth::musicInfo() {
    return catalogue()[kTableSize + 1];
}

// The loops are matched by name first, because their table index of -1 would otherwise give an
// empty clip.
AudioClip SoundSynth::synthesize(const SoundInfo& info) {
    if (info.name == laserHumInfo().name) {
        return finish(info, MusicSynth::laserHum(info.frames, kRate, kLaserHumPeak));
    }
    if (info.name == musicInfo().name) {
        return finish(info, MusicSynth::music(info.frames, kRate, kMusicPeak));
    }
    if (info.tableIndex < 0 || info.tableIndex >= kTableSize) return AudioClip();
    // For a neutral tone, slot 0 sounds at 330 Hz and slot 12, an octave up, at 660 Hz.
    const Recipe& recipe = recipeOf(info.tableIndex);
    // Neutral tones climb by semitones with the index, so each slot has its own pitch.
    std::vector<float> samples =
        recipe.make ? recipe.make(info.frames, kRate)
                    : EffectSynth::neutralTone(info.frames, kRate,
                                               330.0 * std::exp2(info.tableIndex / 12.0));
    // Scaling comes last because removing DC and fading can both change the peak; it leaves the
    // silent ends at zero.
    SynthDsp::removeDc(samples, kRate);
    SynthDsp::fadeEdges(samples, kRate, recipe.fadeIn, recipe.fadeOut);
    SynthDsp::normalize(samples, recipe.peak);
    return finish(info, std::move(samples));
}

AudioClip SoundSynth::effect(int tableIndex) {
    if (tableIndex < 0 || tableIndex >= kTableSize) return AudioClip();
    // Table entries sit at their own index in the catalogue.
    return synthesize(catalogue()[tableIndex]);
}

AudioClip SoundSynth::laserHum() {
    return synthesize(laserHumInfo());
}
AudioClip SoundSynth::music() {
    return synthesize(musicInfo());
}

}  // namespace orbiclast
