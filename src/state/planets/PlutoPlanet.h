#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Beige ice, airless.
template <>
inline constexpr PlanetDescriptor kPlanet<8>{
    .name = "Pluto",
    .paint = painters::pluto,
    .satellite = PlanetSatellite::moon("Charon", {0.72f, 0.72f, 0.72f, 1.0f}),
};

}  // namespace orbiclast
