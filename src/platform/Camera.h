#pragma once

#include "platform/Component.h"

namespace orbiclast {

class Scene;

// How a camera orders transparent objects: by distance from the camera (Perspective), by depth
// along its viewing direction (Orthographic), or the camera's own choice (Default: by distance
// for a perspective camera).
enum class TransparencySortMode { Default, Perspective, Orthographic };

class Camera : public Component {
public:
    static constexpr const char* kMainCameraTag = "MainCamera";

    TransparencySortMode transparencySortMode = TransparencySortMode::Default;

    // The first active and enabled camera whose object is tagged "MainCamera", or null; in the
    // scene of the running engine, or in `scene`.
    static Camera* main();
    static Camera* main(const Scene& scene);
};

}  // namespace orbiclast
