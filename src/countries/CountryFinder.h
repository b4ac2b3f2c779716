#pragma once

#include "platform/Component.h"

namespace orbiclast {

struct RaycastHit;

// The country map and casualty accounting of Earth. This far it offers the operations the
// tools and the initializer call; the map and the board arrive with their own work.
class CountryFinder : public Component {
public:
    // Counts a strike against the country under the hit (on Earth).
    void createDmg(const RaycastHit& hit);
    // Clears every country's hits and the casualty board.
    void resetState();
    // Draws the country outline map again.
    void redrawMap();
    void toggleMap(bool visible);

    int strikesSeen() const { return strikes_; }

private:
    int strikes_ = 0;
};

}  // namespace orbiclast
