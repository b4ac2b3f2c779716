#pragma once

#include "platform/Component.h"

namespace orbiclast {

// Keeps exactly one music object alive across scene loads. The music is whatever the
// object's AudioSource plays; a second BackgroundMusic destroys its own object when it awakes.
class BackgroundMusic : public Component {
public:
    static BackgroundMusic* Instance();
    void awake() override;
};

}  // namespace orbiclast
