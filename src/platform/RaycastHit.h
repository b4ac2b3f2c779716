#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/Collider.h"
#include "platform/Ref.h"

namespace orbiclast {

class GameObject;
class Rigidbody;
class Transform;

// What a ray cast found. Plain data that may be kept across frames (projectiles carry it);
// `collider` is a handle, empty once the collider is gone.
struct RaycastHit {
    glm::vec3 point{0.0f};   // world position of the hit
    glm::vec3 normal{0.0f};  // world unit normal of the surface hit (a mesh's face normal)
    float distance = 0.0f;   // from the ray origin to `point`
    // Index of the hit triangle in the mesh collider's triangle list; -1 for other shapes.
    int triangleIndex = -1;
    // Weights of the hit triangle's corners at `point`, and the mesh texture coordinate they
    // interpolate; zero for other shapes and for meshes without texture coordinates.
    glm::vec3 barycentricCoordinate{0.0f};
    glm::vec2 textureCoord{0.0f};
    Ref<Collider> collider;

    GameObject* gameObject() const;  // the collider's object; null when it is gone
    Transform* transform() const;
    Rigidbody* rigidbody() const;  // the body that moves the collider, if any
};

}  // namespace orbiclast
