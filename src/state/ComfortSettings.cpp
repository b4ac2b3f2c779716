/*
 * Turns the comfort options into stored text and back, holding the interface scale to the same
 * limits both ways.
 */
#include "state/ComfortSettings.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/SettingsStore.h"

namespace orbiclast {

ComfortSettings ComfortSettings::read(const SettingsStore& store) {
    ComfortSettings out;
    const std::string scale = store.getString(kUiScaleKey);
    int percent = 0;
    const auto [end, ec] = std::from_chars(scale.data(), scale.data() + scale.size(), percent);
    // The whole text must be a number: "120px" stops at the p and keeps the default 100, as does a
    // value too large for int, while "200" parses and is clamped to 150.
    if (!scale.empty() && ec == std::errc() && end == scale.data() + scale.size()) {
        out.uiScalePercent = std::clamp(percent, kMinUiScale, kMaxUiScale);
    }
    out.reducedFlashes = store.getString(kReducedFlashesKey) == "1";
    out.familyMode = store.getString(kFamilyModeKey) == "1";
    return out;
}

void ComfortSettings::write(SettingsStore& store) const {
    store.setString(kUiScaleKey,
                    std::to_string(std::clamp(uiScalePercent, kMinUiScale, kMaxUiScale)));
    store.setString(kReducedFlashesKey, reducedFlashes ? "1" : "0");
    store.setString(kFamilyModeKey, familyMode ? "1" : "0");
    store.save();
}

}  // namespace orbiclast
