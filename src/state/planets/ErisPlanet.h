#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// A dwarf planet: icy white, airless.
template <>
inline constexpr PlanetDescriptor kPlanet<12>{
    .name = "Eris",
    .paint = painters::eris,
    .satellite = PlanetSatellite::moon("Dysnomia", {0.55f, 0.55f, 0.58f, 1.0f}),
};

}  // namespace orbiclast
