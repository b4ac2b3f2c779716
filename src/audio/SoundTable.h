#pragma once

#include <array>
#include <string_view>

namespace orbiclast {

// The effect clips by name: slot i of the clip table (SoundEffects::audios, SoundSet::effects)
// holds the sound kNames[i]. The synthesiser makes each slot from its name and SoundEffects
// plays a clip by name, so a slot's number is written here only. The "neutral_tone" slots hold
// soft tones of their own pitch, so a wrong slot is heard and told apart.
namespace SoundTable {

inline constexpr std::array<std::string_view, 18> kNames{
    "neutral_tone",       "water_splash", "oxygen_hiss",  "neutral_tone", "neutral_tone",
    "planet_added_chime", "neutral_tone", "neutral_tone", "neutral_tone", "select_click",
    "neutral_tone",       "neutral_tone", "explosion",    "neutral_tone", "ice_beam",
    "repair_hum",         "horror_drone", "water_jet"};
inline constexpr int kSize = static_cast<int>(kNames.size());

// The slot of the sound `name`, at compile time: a name the table lacks does not compile.
consteval int slot(std::string_view name) {
    for (int i = 0; i < kSize; ++i) {
        if (kNames[static_cast<std::size_t>(i)] == name) return i;
    }
    throw "no sound of that name in the table";
}

}  // namespace SoundTable
}  // namespace orbiclast
