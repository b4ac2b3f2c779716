#include "tools/DissapearingObject.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Time.h"

namespace orbiclast {

void DissapearingObject::update() {
    timePassed += Time::deltaTime();
    if (liveDurationSeconds <= timePassed) scene().destroy(&gameObject());
}

}  // namespace orbiclast
