#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace orbiclast {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0.0f};    // world position, on the other collider's surface
    glm::vec3 normal{0.0f};   // world unit normal pointing from the other collider to this one
    float separation = 0.0f;  // negative while the shapes overlap
};

// What `Component::onCollisionEnter` receives: the other side of a contact that began in the
// physics step just run. Valid during the callback only; keep a Ref to keep anything.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
    glm::vec3 relativeVelocity{0.0f};  // other's velocity minus this one's, as the step began
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const;
};

}  // namespace orbiclast
