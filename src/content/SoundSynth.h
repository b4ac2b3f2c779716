#pragma once

#include <string>
#include <vector>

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
// The effect table: 1 water splash, 2 oxygen hiss, 5 "planet added" chime, 9 selection
// click, 12 explosion, 14 icy crackling beam, 15 rising repair hum, 16 horror drone with a
// heartbeat, 17 bubbling water jet; 0, 3, 4, 6, 7, 8, 10, 11 and 13 are short soft tones
// of their own pitch, so a wrong index is heard and told apart.
// One-shots start and end at silence, have no DC, and peak at or below 0.89 (-1 dBFS).
class SoundSynth {
public:
    static constexpr int kSampleRate = 44100;
    // Bumped whenever any sound changes, so that cached files of older sounds are not used.
    static constexpr int kVersion = 1;
    static constexpr int kTableSize = 18;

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
