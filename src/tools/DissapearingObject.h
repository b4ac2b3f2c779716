#pragma once

#include "platform/Component.h"

namespace orbiclast {

// Removes its object once `liveDurationSeconds` of frame time have accumulated, counting
// from the component's first update (that frame's time included).
class DissapearingObject : public Component {
public:
    float liveDurationSeconds = 4.0f;
    float timePassed = 0.0f;

    void update() override;
};

}  // namespace orbiclast
