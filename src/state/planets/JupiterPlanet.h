#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Warm bands under a banded haze.
template <>
inline constexpr PlanetDescriptor kPlanet<4>{
    .name = "Jupiter",
    .paint = painters::jupiter,
    .clouds = {"haze", {0.97f, 0.86f, 0.68f, 0.34f}, 0.15f, 0.85f, 11.0f},
    .satellite = PlanetSatellite::moon("Io", {1.0f, 0.86f, 0.38f, 1.0f}),
};

}  // namespace orbiclast
