#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// An invented world; made-up worlds keep some weather.
template <>
inline constexpr PlanetDescriptor kPlanet<10>{
    .name = "Mystery",
    .paint = painters::mystery,
    .clouds = {"weather", {1.0f, 1.0f, 1.0f, 0.6f}},
    .satellite = PlanetSatellite::moon("Umbra", {0.7f, 0.6f, 0.9f, 1.0f}),
};

}  // namespace orbiclast
