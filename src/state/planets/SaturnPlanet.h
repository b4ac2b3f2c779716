#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Pale gold bands, finely hazed, and the ring.
template <>
inline constexpr PlanetDescriptor kPlanet<5>{
    .name = "Saturn",
    .paint = painters::saturn,
    .textureVersion = 2,
    .clouds = {"haze", {1.0f, 0.93f, 0.76f, 0.3f}, 0.2f, 0.8f, 17.0f},
    .ring = true,
    .satellite = PlanetSatellite::moon("Titan", {0.93f, 0.6f, 0.26f, 1.0f}, true),
};

}  // namespace orbiclast
