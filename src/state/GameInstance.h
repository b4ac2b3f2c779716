#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "state/Country.h"
#include "state/Planet.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

// The one quality test: exactly "high" (case-sensitive) is high, any other text counts as low.
inline bool isHigh(std::string_view quality) {
    return quality == "high";
}

// The state of a running game: the planet on display, Earth's countries, the rendering
// quality and the skull flag, plus the planet catalogue's names (read from PlanetList). Nothing
// here is persisted.
//
// One instance serves the whole process. `getInstance()` creates it on first use and it is
// never reset or destroyed, so a reference obtained once stays valid until exit. All access is
// from the main thread; nothing is locked.
class GameInstance {
public:
    static constexpr int32_t kEarthIndex = PlanetList::kEarth;  // the planet with countries
    static constexpr int32_t kSaturnIndex = PlanetList::kRinged;

    // Display name per planet id; the element index is the id used everywhere (texture,
    // menu entry, unlock persistence, analytics).
    static constexpr std::array<std::string_view, PlanetList::kCount> planetNames =
        PlanetList::names();

    // The single instance, created on the first call.
    static GameInstance& getInstance();

    // Builds a fresh state: no countries, quality "high", then a Planet(0) with Earth's index.
    // The game itself only uses `getInstance()`; a separate instance is for tests
    // that need untouched defaults.
    GameInstance();
    // Records are shared, never copied: a copy would silently split the game state.
    GameInstance(const GameInstance&) = delete;
    GameInstance& operator=(const GameInstance&) = delete;

    // True when the planet on display is Earth.
    bool isEarth() const;

    // Replaced, never edited in place, by every planet reload; holders of the old pointer keep
    // the old record.
    std::shared_ptr<Planet> selectedPlanet;
    // Filled by the country map, counted by the casualty board; both share these records.
    std::vector<std::shared_ptr<Country>> countries;
    int32_t version = 0;  // carried along; nothing reads or changes it
    // "high" or "low", compared case-sensitively; changed only by the scene initializer.
    std::string quality;
    // Set by the skull weapon once the planet has its skull shape; cleared by every reload.
    bool isSkull = false;
    bool planetBgSceneMode = false;  // carried along; nothing reads or changes it
};

}  // namespace orbiclast
