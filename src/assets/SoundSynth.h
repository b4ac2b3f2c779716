#pragma once

#include <string>
#include <vector>

#include "audio/SoundTable.h"
#include "platform/AudioClip.h"

namespace orbiclast {

// One sound the game can play, as SoundSynth makes it.
struct SoundInfo {
    std::string name;  // clip name and file stem, e.g. "12_explosion"
    int tableIndex;    // slot in the effect table, or -1 (laser hum, music)
    int frames;        // length in frames at SoundSynth::kSampleRate
    int channels;      // 1 or 2
    bool used;         // played by the game; the other table slots hold neutral tones
    bool loop;         // made to repeat seamlessly
};

// Makes every sound of the game from code. Synthesis is a pure function of the sound: the
// same samples on every call and every machine, already rounded to 16 bits so that a clip
// read back from a 16-bit cache file is identical to a freshly made one.
//
// The effect table is SoundTable's, slot by slot: a water splash, an oxygen hiss, the "planet
// added" chime, the selection click, the explosion, an icy crackling beam, a rising repair
// hum, a horror drone with a heartbeat and a bubbling water jet, the other slots short soft
// tones of their own pitch.
// One-shots start and end at silence, have no DC, and peak at or below 0.89 (-1 dBFS).
class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;
    // Bumped whenever any sound changes, so that cached files of older sounds are not used.
    static constexpr int kVersion = 1;
    static constexpr int kTableSize = SoundTable::kSize;

    // The kTableSize table entries in index order, then "laser_hum" and "music".
    static const std::vector<SoundInfo>& catalogue();
    static const SoundInfo& laserHumInfo();
    static const SoundInfo& musicInfo();

    static AudioClip synthesize(const SoundInfo& info);
    static AudioClip effect(int tableIndex);  // empty outside 0..kTableSize-1
    static AudioClip laserHum();
    static AudioClip music();
};

}  // namespace orbiclast
