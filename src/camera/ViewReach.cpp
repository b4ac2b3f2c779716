#include "camera/ViewReach.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/GameObject.h"
#include "platform/MeshFilter.h"

namespace orbiclast {

glm::vec2 ViewReach::ofRing(const GameObject& ring, const glm::quat& view, const glm::vec3& pivot,
                            float distance) {
    const auto* filter = ring.getComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh().get() : nullptr;
    if (!mesh) return glm::vec2(0.0f);
    const Bounds& b = mesh->bounds();
    const float outer =
        std::max({std::abs(b.min.x), std::abs(b.max.x), std::abs(b.min.z), std::abs(b.max.z)});
    const glm::quat toView = glm::inverse(view);
    glm::vec2 reach(0.0f);
    constexpr int kSteps = 64;
    for (int i = 0; i < kSteps; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kSteps;
        const glm::vec3 p =
            ring.transform().transformPoint(glm::vec3(std::cos(a), 0.0f, std::sin(a)) * outer);
        const glm::vec3 local = toView * (p - pivot);
        const float depth = distance + local.z;
        if (depth < 1e-3f) continue;
        reach = glm::max(reach, glm::abs(glm::vec2(local.x, local.y)) / depth);
    }
    return reach;
}

}  // namespace orbiclast
