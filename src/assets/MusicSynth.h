#pragma once

#include <vector>

namespace orbiclast {

// The two sounds that repeat without end: the laser hum and the background music.
//
// Both are built to be exactly periodic over their own length, so the jump from the last
// sample back to the first is an ordinary step of the waveform: every oscillator completes a
// whole number of cycles in the loop, every modulation too, notes that ring past the end
// wrap around to the start, and noise is filtered as a loop (Biquad::processLoop). No fades,
// no crossfade.
class MusicSynth {
public:
    // Mono, `frames` long, peak at `peak`, zero mean.
    static std::vector<float> laserHum(int frames, int rate, float peak);
    // Stereo, interleaved, `frames` frames: a slow ambient piece in D minor over four chords,
    // one every quarter of the loop, with soft bells and wind. Peak at `peak`, zero mean per
    // channel.
    static std::vector<float> music(int frames, int rate, float peak);
};

}  // namespace orbiclast
