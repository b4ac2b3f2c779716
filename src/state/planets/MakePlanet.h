#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// An invented world; made-up worlds keep some weather.
template <>
inline constexpr PlanetDescriptor kPlanet<9>{
    .name = "Make",
    .paint = painters::make,
    .clouds = {"weather", {1.0f, 1.0f, 1.0f, 0.6f}},
    .satellite = PlanetSatellite::moon("Moonlet", {0.72f, 0.86f, 0.7f, 1.0f}),
};

}  // namespace orbiclast
