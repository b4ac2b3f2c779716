#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Rust under a thin dust haze.
template <>
inline constexpr PlanetDescriptor kPlanet<3>{
    .name = "Mars",
    .paint = painters::mars,
    .clouds = {"haze", {1.0f, 0.82f, 0.66f, 0.16f}, 0.4f},
    .satellite = PlanetSatellite::moon("Phobos", {0.5f, 0.34f, 0.26f, 1.0f}, false, 0.6f),
};

}  // namespace orbiclast
