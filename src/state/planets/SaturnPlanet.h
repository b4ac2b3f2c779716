#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Pale gold bands, finely hazed, and the ring.
template <>
inline constexpr PlanetDescriptor kPlanet<5>{
    .name = "Saturn",
    .paint = painters::saturn,
    .clouds = {"haze", {1.0f, 0.93f, 0.76f, 0.3f}, 0.2f, 0.8f, 17.0f},
    .ring = true,
};

}  // namespace orbiclast
