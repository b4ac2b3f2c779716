#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace orbiclast {

class GameObject;

// How far a flat ring reaches on the screen, for framing a view around it.
struct ViewReach {
    // The largest horizontal and vertical offsets of `ring`'s outer rim from `pivot`, as
    // tangents seen by a camera with world rotation `view` (looking along its +z) that stands
    // `distance` from the pivot. The rim is the ring mesh's outer radius in its own xz-plane;
    // without a mesh the reach is zero.
    static glm::vec2 ofRing(const GameObject& ring, const glm::quat& view, const glm::vec3& pivot,
                            float distance);
};

}  // namespace orbiclast
