#pragma once

namespace orbiclast {

class SettingsStore;

// The player's comfort options, kept as text in the settings store. Readers take what is
// stored at the moment they ask; damaged values fall back to the defaults.
struct ComfortSettings {
    static constexpr const char* kUiScaleKey = "ui_scale";                // percent, 80..150
    static constexpr const char* kReducedFlashesKey = "reduced_flashes";  // "1" or "0"
    static constexpr const char* kFamilyModeKey = "family_mode";          // "1" or "0"
    static constexpr int kMinUiScale = 80;
    static constexpr int kMaxUiScale = 150;

    int uiScalePercent = 100;
    // Explosion flashes dimmed and no camera shake.
    bool reducedFlashes = false;
    // The casualty board shows hits instead of dead counts.
    bool familyMode = false;

    static ComfortSettings read(const SettingsStore& store);
    // Writes all three keys and saves the store.
    void write(SettingsStore& store) const;
};

}  // namespace orbiclast
