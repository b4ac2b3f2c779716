#pragma once

#include <vector>

namespace orbiclast {

// The one-shot sound effects, each made from noise, filters and oscillators with fixed
// seeds. Every function returns `frames` mono samples at `rate`, unlevelled: SoundSynth
// removes DC, fades the edges and sets the peak afterwards.
class EffectSynth {
public:
    static std::vector<float> waterSplash(int frames, int rate);
    static std::vector<float> oxygenHiss(int frames, int rate);
    static std::vector<float> planetChime(int frames, int rate);
    static std::vector<float> selectClick(int frames, int rate);
    static std::vector<float> explosion(int frames, int rate);
    static std::vector<float> iceBeam(int frames, int rate);
    static std::vector<float> repairHum(int frames, int rate);
    static std::vector<float> horrorDrone(int frames, int rate);
    static std::vector<float> waterJet(int frames, int rate);
    // A plain soft sine blip, for table slots the game never plays.
    static std::vector<float> neutralTone(int frames, int rate, double frequency);
};

}  // namespace orbiclast
