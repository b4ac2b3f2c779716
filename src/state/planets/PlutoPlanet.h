#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Beige ice, airless.
template <>
inline constexpr PlanetDescriptor kPlanet<8>{
    .name = "Pluto",
    .paint = painters::pluto,
};

}  // namespace orbiclast
