#include "countries/CountryFinder.h"

namespace orbiclast {

void CountryFinder::createDmg(const RaycastHit& /*hit*/) { ++strikes_; }

void CountryFinder::resetState() { strikes_ = 0; }

void CountryFinder::redrawMap() {}

void CountryFinder::toggleMap(bool /*visible*/) {}

}  // namespace orbiclast
