#pragma once

#include "platform/Component.h"

namespace orbiclast {

// Plays the explosion sound once, when the effect object carrying it starts (smoke of a
// missile impact). Silent when no sound singleton exists.
class Explosion : public Component {
public:
    void start() override;
};

}  // namespace orbiclast
