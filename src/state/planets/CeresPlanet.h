#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// A dwarf planet: dark grey rock, airless.
template <>
inline constexpr PlanetDescriptor kPlanet<11>{
    .name = "Ceres",
    .paint = painters::ceres,
    .satellite = PlanetSatellite::craft(),
};

}  // namespace orbiclast
