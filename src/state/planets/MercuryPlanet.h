#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Airless grey rock, the moon rock the satellite's moon looks are tinted from; no moon of its
// own, so a probe orbits it.
template <>
inline constexpr PlanetDescriptor kPlanet<0>{
    .name = "Mercury",
    .paint = painters::mercury,
    .satellite = PlanetSatellite::craft(),
    .moon = true,
};

}  // namespace orbiclast
