#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Airless grey rock; the satellite wears it too, as a moon.
template <>
inline constexpr PlanetDescriptor kPlanet<0>{
    .name = "Mercury",
    .paint = painters::mercury,
    .moon = true,
};

}  // namespace orbiclast
