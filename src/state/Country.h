#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/Polygon.h"

namespace orbiclast {

// One country of Earth. Created and filled by the country map when the outline document is
// loaded; the game state's list holds it through a shared pointer so the map, the hit lookup
// and the casualty board all count on the same record. Main thread only.
class Country {
public:
    // The share of the per-hit toll that is applied.
    static constexpr float hitKillPortion = 1.0f;

    // Casualties: 0 without hits, otherwise 1 % of the population per hit (times
    // `hitKillPortion`), computed in single precision in the order
    // portion * population / 100 * hit, rounded half to even and capped at `population`.
    // Large populations lose precision in the float product, and that loss is part of the
    // result the board shows.
    int64_t getDead() const;

    // People left: `population` without hits, otherwise
    // max(0, population - round(portion * population * 0.5 * 100 * hit)), so that any hit
    // leaves nobody alive. Nothing in the game reads it.
    int64_t getAlive() const;

    std::vector<Polygon> polygons;  // outline parts, for the hit lookup
    std::string name;               // as spelled in the outline document
    int32_t hit = 0;                // strikes counted against the country
    int64_t population = 0;         // looked up by name when the outline is loaded
};

}  // namespace orbiclast
