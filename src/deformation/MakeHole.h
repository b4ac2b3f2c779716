#pragma once

#include "deformation/CraterDeformation.h"

namespace orbiclast {

// The planet's crater deformation, on the object tagged "hole_maker" (see CraterDeformation).
class MakeHole : public CraterDeformation {};

}  // namespace orbiclast
