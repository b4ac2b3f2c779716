#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Hidden under a thick yellowish veil.
template <>
inline constexpr PlanetDescriptor kPlanet<1>{
    .name = "Venus",
    .paint = painters::venus,
    .clouds = {"veil", {1.0f, 0.93f, 0.74f, 1.0f}, 0.62f, 0.55f, 5.0f},
    .satellite = PlanetSatellite::craft(),
};

}  // namespace orbiclast
