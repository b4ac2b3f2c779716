#include "camera/SCameraControl.h"

#include "platform/Camera.h"
#include "platform/GameObject.h"

namespace orbiclast {

void SCameraControl::setCameraPosition(const glm::vec3& newPosition, float newMax, float newMin) {
    if (Camera* camera = Camera::main(scene())) camera->transform().setLocalPosition(newPosition);
    newSize = newPosition.z;
    minSize = newMin;
    maxSize = newMax;
}

}  // namespace orbiclast
