#pragma once

// Engine-internal: includes Bullet. Only the physics sources include this header.

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/Ray.h"
#include "platform/RaycastHit.h"

namespace orbiclast {

class Collider;
class Rigidbody;

inline btVector3 toBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 toGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

// The Bullet side of a PhysicsWorld. Colliders and bodies register here and keep it alive
// (shared ownership) so it outlives every one of them, whatever order a scene is torn down in.
class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void add(Collider& c);
    void remove(Collider& c);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);

    // Brings Bullet up to date with the scene: who takes part, shapes, poses, body fields.
    void sync();
    void step(float dt);
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance, uint32_t layerMask);

    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& g);
    btDiscreteDynamicsWorld& dynamics() { return *world_; }
    uint64_t nextSerial() { return ++serial_; }

private:
    void relink();
    void placeBody(Rigidbody& b);
    void placeCollider(Collider& c);
    void applyBodyFields(Rigidbody& b, bool kinematic, bool readded);
    void writeBack();
    void dispatchContacts();
    glm::vec3 velocityBefore(const Collider& c) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;  // in join order
    std::vector<Rigidbody*> bodies_;
    bool relinkNeeded_ = false;
    glm::vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint64_t serial_ = 0;
    float lastStep_ = 0.02f;
    // Collider pairs (lower serial first) that touched after the last step.
    std::set<std::pair<uint64_t, uint64_t>> touching_;
};

}  // namespace orbiclast
