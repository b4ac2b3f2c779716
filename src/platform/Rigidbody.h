#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/Component.h"

class btCollisionShape;
class btRigidBody;

namespace orbiclast {

class BulletWorld;
class Collider;

enum class ForceMode {
    Force,          // mass x distance / time^2, spread over the next fixed step
    Acceleration,   // distance / time^2 over the next fixed step, whatever the mass
    Impulse,        // mass x distance / time, now
    VelocityChange  // distance / time, now, whatever the mass
};

// A body moved by the physics world. It moves with the first Collider of its object (a body
// without one still falls and takes forces, but touches nothing). After each fixed step a
// dynamic body writes its pose to its object's transform; a kinematic body (and a body whose
// collider is a triangle mesh, which cannot be simulated) is moved by its transform instead.
// Moving a dynamic body's transform from code teleports it, keeping its velocity.
//
// The fields are read at the start of every fixed step and ray cast.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1.0f;
    bool useGravity = true;
    float drag = 0.0f;  // linear: velocity shrinks by 1 / (1 + drag x step) each step
    float angularDrag = 0.05f;
    bool isKinematic = false;

    glm::vec3 velocity();
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity();
    void setAngularVelocity(const glm::vec3& w);
    // A force or acceleration acts during the next fixed step only; impulses change the
    // velocity at once. Kinematic bodies ignore all of them.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);

    void awake() override;
    void onDestroy() override;

private:
    friend class BulletWorld;
    void join();

    std::shared_ptr<BulletWorld> world_;
    std::unique_ptr<btCollisionShape> emptyShape_;
    std::unique_ptr<btRigidBody> body_;
    Collider* collider_ = nullptr;      // the collider of its object, if any
    Collider* usedCollider_ = nullptr;  // the one whose shape it carries now
    bool inWorld_ = false;
    bool kinematicApplied_ = false;
    float massApplied_ = -1.0f;
    float dragApplied_ = -1.0f;
    float angularDragApplied_ = -1.0f;
    bool gravityApplied_ = false;
    bool warnedMesh_ = false;
    bool poseKnown_ = false;
    glm::vec3 stepStartVelocity_{0.0f};  // for contacts: the velocity that made them
    glm::vec3 position_{0.0f};
    glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace orbiclast
