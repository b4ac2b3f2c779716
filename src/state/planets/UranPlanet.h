#pragma once

#include "art/PlanetPainters.h"
#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// Uranus, under the name the catalogue gives it: pale cyan, softly hazed.
template <>
inline constexpr PlanetDescriptor kPlanet<6>{
    .name = "Uran",
    .paint = painters::uranus,
    .clouds = {"haze", {0.78f, 0.96f, 1.0f, 0.3f}, 0.55f, 0.6f, 7.0f},
    .satellite = PlanetSatellite::moon("Miranda", {0.8f, 0.74f, 0.76f, 1.0f}),
};

}  // namespace orbiclast
