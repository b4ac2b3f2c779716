#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Deep blue; the background scene mode's sphere wears it.
template <>
inline constexpr PlanetDescriptor kPlanet<7>{
    .name = "Neptune",
    .paint = painters::neptune,
    .clouds = {"haze", {0.62f, 0.76f, 1.0f, 0.34f}, 0.1f, 0.6f, 10.0f},
    .satellite = PlanetSatellite::moon("Triton", {0.86f, 0.76f, 0.78f, 1.0f}),
    .sky = true,
};

}  // namespace orbiclast
