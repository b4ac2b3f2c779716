#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "state/GameInstance.h"

namespace orbiclast {

class GameObject;
class MeshRenderer;

// Drives the atmosphere shell's glow from the selected planet's oxygen, every frame, so a
// planet reload shows on the next frame. A planet without oxygen has no glow, and its shell's
// renderer is switched off until there is some.
class SAtmosphere : public Component {
public:
    Ref<GameObject> atmoshpere;  // the shell, set by the scene

    void start() override;
    void update() override;

private:
    Ref<MeshRenderer> atmosphereMesh;
    GameInstance& gameInstance = GameInstance::getInstance();
};

}  // namespace orbiclast
