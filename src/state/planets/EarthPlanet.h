#pragma once

#include "state/planets/PlanetDescriptor.h"

namespace orbiclast {

// The one planet with countries: its texture is drawn from their outlines.
template <>
inline constexpr PlanetDescriptor kPlanet<2>{
    .name = "Earth",
    .clouds = {"weather", {1.0f, 1.0f, 1.0f, 0.9f}},
    .satellite = PlanetSatellite::moon("Moon", {1.0f, 1.0f, 1.0f, 1.0f}),
    .countries = true,
};

}  // namespace orbiclast
