#pragma once

#include "deformation/CraterDeformation.h"

namespace orbiclast {

// A second crater component that behaves exactly like MakeHole on whatever object carries it;
// no game code refers to it.
class MakeHoleExperiment : public CraterDeformation {};

}  // namespace orbiclast
