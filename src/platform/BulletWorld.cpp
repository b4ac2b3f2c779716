#include "platform/BulletWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/Collider.h"
#include "platform/Collision.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/Rigidbody.h"
#include "platform/Scene.h"

namespace orbiclast {
namespace {

// Every collider may touch every other; layers filter ray casts only.
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;
constexpr float kMinMass = 1e-7f;
// Contact points closer than this count as touching.
constexpr float kTouchDistance = 1e-3f;

Collider* colliderOf(const btCollisionObject* o) {
    return o ? static_cast<Collider*>(o->getUserPointer()) : nullptr;
}

struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    glm::vec3 scale;
};

Pose poseOf(const Transform& t) {
    return Pose{t.position(), t.rotation(), t.lossyScale()};
}

btTransform shapeTransform(const Pose& p, const glm::vec3& center) {
    return btTransform(toBt(p.rotation), toBt(p.position + p.rotation * (p.scale * center)));
}

// Velocity factor per step of 1 / (1 + drag x dt), in Bullet's (1 - damping)^dt form.
float dampingFor(float drag, float dt) {
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

void setFlag(btCollisionObject& o, int flag, bool on) {
    const int flags = o.getCollisionFlags();
    const int wanted = on ? (flags | flag) : (flags & ~flag);
    if (wanted != flags) o.setCollisionFlags(wanted);
}

// The closest hit on colliders of the layers in `mask`, with the triangle index of meshes.
struct ClosestHit : btCollisionWorld::RayResultCallback {
    explicit ClosestHit(uint32_t layerMask) : mask(layerMask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Collider* c = colliderOf(static_cast<btCollisionObject*>(proxy->m_clientObject));
        if (!c) return false;
        const int layer = c->gameObject().layer();
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    uint32_t mask;
    int triangle = -1;
    btVector3 normal{0, 0, 0};
};

// Barycentric weights of `p` on triangle (a, b, c).
glm::vec3 barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                      const glm::vec3& c) {
    const glm::vec3 v0 = b - a;
    const glm::vec3 v1 = c - a;
    const glm::vec3 v2 = p - a;
    const float d00 = glm::dot(v0, v0);
    const float d01 = glm::dot(v0, v1);
    const float d11 = glm::dot(v1, v1);
    const float d20 = glm::dot(v2, v0);
    const float d21 = glm::dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    if (std::abs(denom) < 1e-30f) return glm::vec3(1.0f, 0.0f, 0.0f);
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    return glm::vec3(1.0f - v - w, v, w);
}

void fillMeshHit(const MeshCollider& mc, RaycastHit& hit) {
    glm::vec3 corner[3];
    int32_t index[3];
    if (!mc.triangle(hit.triangleIndex, corner, index)) return;
    const Pose pose = poseOf(mc.transform());
    const glm::vec3 scale(std::abs(pose.scale.x) < 1e-6f ? 1e-6f : pose.scale.x,
                          std::abs(pose.scale.y) < 1e-6f ? 1e-6f : pose.scale.y,
                          std::abs(pose.scale.z) < 1e-6f ? 1e-6f : pose.scale.z);
    const glm::vec3 local = (glm::inverse(pose.rotation) * (hit.point - pose.position)) / scale;
    hit.barycentricCoordinate = barycentric(local, corner[0], corner[1], corner[2]);
    const glm::vec3 face = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
    const glm::vec3 worldFace = pose.rotation * (face / scale);
    if (glm::length(worldFace) > 0.0f) hit.normal = glm::normalize(worldFace);
    if (!mc.sharedMesh()) return;
    const std::vector<glm::vec2>& uv = mc.sharedMesh()->uv();
    const auto count = static_cast<int32_t>(uv.size());
    if (index[0] < count && index[1] < count && index[2] < count) {
        const glm::vec3& w = hit.barycentricCoordinate;
        hit.textureCoord = uv[static_cast<size_t>(index[0])] * w.x +
                           uv[static_cast<size_t>(index[1])] * w.y +
                           uv[static_cast<size_t>(index[2])] * w.z;
    }
}

template <class Fn>
void tellComponents(GameObject& object, const char* callback, Fn&& fn) {
    // Callbacks may add components; walk the ones there were.
    const std::vector<std::shared_ptr<Component>> components = object.components();
    for (const auto& c : components) {
        if (!c->isActiveAndEnabled()) continue;
        Scene::safeCall(*c, callback, [&] { fn(*c); });
    }
}

}  // namespace

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
    world_->setGravity(toBt(gravity_));
}

BulletWorld::~BulletWorld() = default;

void BulletWorld::setGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
}

void BulletWorld::add(Collider& c) {
    c.serial_ = nextSerial();
    colliders_.push_back(&c);
    relinkNeeded_ = true;
}

void BulletWorld::remove(Collider& c) {
    if (c.ownInWorld_) {
        world_->removeCollisionObject(c.object_.get());
        c.ownInWorld_ = false;
    }
    if (Rigidbody* b = c.driver_) {
        if (b->usedCollider_ == &c) {
            if (b->inWorld_) world_->removeRigidBody(b->body_.get());
            b->inWorld_ = false;
            b->usedCollider_ = nullptr;
            b->body_->setUserPointer(nullptr);
        }
        if (b->collider_ == &c) b->collider_ = nullptr;
    }
    c.placed_ = nullptr;
    c.driver_ = nullptr;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    for (auto it = touching_.begin(); it != touching_.end();) {
        it = (it->first == c.serial_ || it->second == c.serial_) ? touching_.erase(it) : ++it;
    }
    relinkNeeded_ = true;
}

void BulletWorld::add(Rigidbody& b) {
    bodies_.push_back(&b);
    relinkNeeded_ = true;
}

void BulletWorld::remove(Rigidbody& b) {
    if (b.inWorld_) world_->removeRigidBody(b.body_.get());
    b.inWorld_ = false;
    if (b.usedCollider_) b.usedCollider_->placed_ = nullptr;
    if (b.collider_) b.collider_->driver_ = nullptr;
    b.usedCollider_ = nullptr;
    b.collider_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    relinkNeeded_ = true;
}

void BulletWorld::relink() {
    for (Collider* c : colliders_) c->driver_ = nullptr;
    for (Rigidbody* b : bodies_) {
        Collider* c = b->gameObject().getComponent<Collider>();
        if (c) c->join();
        b->collider_ = c;
        if (c) c->driver_ = b;
    }
    relinkNeeded_ = false;
}

void BulletWorld::sync() {
    if (relinkNeeded_) relink();
    // Copies: placing can make a collider join (and grow the lists).
    const std::vector<Rigidbody*> bodies = bodies_;
    for (Rigidbody* b : bodies) placeBody(*b);
    const std::vector<Collider*> colliders = colliders_;
    for (Collider* c : colliders) placeCollider(*c);
}

void BulletWorld::placeBody(Rigidbody& b) {
    btRigidBody& body = *b.body_;
    if (!b.isActiveAndEnabled()) {
        if (b.inWorld_) world_->removeRigidBody(&body);
        b.inWorld_ = false;
        if (b.usedCollider_) b.usedCollider_->placed_ = nullptr;
        b.usedCollider_ = nullptr;
        return;
    }
    const Pose pose = poseOf(b.transform());
    Collider* c = b.collider_;
    bool changed = false;
    btCollisionShape* shape =
        c && c->isActiveAndEnabled() ? c->updateShape(pose.scale, changed) : nullptr;
    Collider* used = shape ? c : nullptr;
    if (!shape) shape = b.emptyShape_.get();
    const bool meshShape = used && shape->isConcave();
    if (meshShape && !b.isKinematic && !b.warnedMesh_) {
        Log::warning("Rigidbody on '" + b.gameObject().name() +
                     "': a mesh collider cannot be simulated; the body follows its transform");
        b.warnedMesh_ = true;
    }
    const bool kinematic = b.isKinematic || meshShape;

    const bool readd = !b.inWorld_ || body.getCollisionShape() != shape ||
                       kinematic != b.kinematicApplied_ || b.usedCollider_ != used;
    if (readd) {
        if (b.inWorld_) world_->removeRigidBody(&body);
        if (b.usedCollider_ && b.usedCollider_ != used) b.usedCollider_->placed_ = nullptr;
        body.setCollisionShape(shape);
        body.setUserPointer(used);
        b.usedCollider_ = used;
        applyBodyFields(b, kinematic, true);
        world_->addRigidBody(&body, kGroup, kMask);
        b.inWorld_ = true;
        b.poseKnown_ = false;
    } else {
        applyBodyFields(b, kinematic, false);
    }
    if (used) {
        used->placed_ = &body;
        if (used->ownInWorld_) {
            world_->removeCollisionObject(used->object_.get());
            used->ownInWorld_ = false;
        }
    }
    setFlag(body, btCollisionObject::CF_NO_CONTACT_RESPONSE, used && used->isTrigger);
    body.setGravity(b.useGravity && !kinematic ? toBt(gravity_) : btVector3(0, 0, 0));

    if (!b.poseKnown_ || pose.position != b.position_ || pose.rotation != b.rotation_) {
        const btTransform xf = shapeTransform(pose, used ? used->shapeCenter() : glm::vec3(0.0f));
        body.setWorldTransform(xf);
        // A dynamic body moved from code is teleported; interpolation must not drag it back.
        if (!kinematic) body.setInterpolationWorldTransform(xf);
        b.position_ = pose.position;
        b.rotation_ = pose.rotation;
        b.poseKnown_ = true;
        changed = true;
    }
    if (changed) world_->updateSingleAabb(&body);
}

void BulletWorld::applyBodyFields(Rigidbody& b, bool kinematic, bool readded) {
    btRigidBody& body = *b.body_;
    const float mass = kinematic ? 0.0f : std::max(b.mass, kMinMass);
    if (readded || mass != b.massApplied_ || kinematic != b.kinematicApplied_) {
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body.getCollisionShape();
        if (mass > 0.0f && shape && shape->isConvex()) shape->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        setFlag(body, btCollisionObject::CF_KINEMATIC_OBJECT, kinematic);
        if (!kinematic) setFlag(body, btCollisionObject::CF_STATIC_OBJECT, false);
        b.massApplied_ = mass;
        b.kinematicApplied_ = kinematic;
    }
    if (readded || b.drag != b.dragApplied_ || b.angularDrag != b.angularDragApplied_) {
        body.setDamping(dampingFor(b.drag, lastStep_), dampingFor(b.angularDrag, lastStep_));
        b.dragApplied_ = b.drag;
        b.angularDragApplied_ = b.angularDrag;
    }
}

void BulletWorld::placeCollider(Collider& c) {
    Rigidbody* driver = c.driver_;
    if (driver && driver->usedCollider_ == &c && driver->inWorld_) return;  // placed with it

    auto takeOut = [&] {
        if (c.ownInWorld_) world_->removeCollisionObject(c.object_.get());
        c.ownInWorld_ = false;
        c.placed_ = nullptr;
    };
    if (!c.isActiveAndEnabled()) return takeOut();
    const Pose pose = poseOf(c.transform());
    bool changed = false;
    btCollisionShape* shape = c.updateShape(pose.scale, changed);
    if (!shape) return takeOut();

    if (!c.object_) {
        c.object_ = std::make_unique<btCollisionObject>();
        c.object_->setUserPointer(&c);
        // Static colliders moved by their transform must still meet each other.
        c.object_->forceActivationState(DISABLE_DEACTIVATION);
    }
    btCollisionObject& o = *c.object_;
    const bool poseChanged = !c.poseKnown_ || pose.position != c.position_ ||
                             pose.rotation != c.rotation_ || pose.scale != c.scale_;
    if (poseChanged) {
        o.setWorldTransform(shapeTransform(pose, c.shapeCenter()));
        c.position_ = pose.position;
        c.rotation_ = pose.rotation;
        c.scale_ = pose.scale;
        c.poseKnown_ = true;
    }
    setFlag(o, btCollisionObject::CF_NO_CONTACT_RESPONSE, c.isTrigger);
    if (!c.ownInWorld_ || o.getCollisionShape() != shape) {
        if (c.ownInWorld_) world_->removeCollisionObject(&o);
        o.setCollisionShape(shape);
        world_->addCollisionObject(&o, kGroup, kMask);
        c.ownInWorld_ = true;
    } else if (changed || poseChanged) {
        world_->updateSingleAabb(&o);
    }
    c.placed_ = &o;
}

void BulletWorld::step(float dt) {
    lastStep_ = dt;
    sync();
    for (Rigidbody* b : bodies_) b->stepStartVelocity_ = toGlm(b->body_->getLinearVelocity());
    world_->stepSimulation(dt, 0, dt);
    writeBack();
    dispatchContacts();
}

void BulletWorld::writeBack() {
    for (Rigidbody* b : bodies_) {
        if (!b->inWorld_ || b->kinematicApplied_) continue;
        const btTransform& xf = b->body_->getWorldTransform();
        Transform& t = b->transform();
        const glm::quat q = glm::normalize(toGlm(xf.getRotation()));
        const glm::vec3 center = b->usedCollider_ ? b->usedCollider_->shapeCenter() : glm::vec3(0);
        t.setRotation(q);
        t.setPosition(toGlm(xf.getOrigin()) - q * (t.lossyScale() * center));
        b->position_ = t.position();
        b->rotation_ = t.rotation();
        b->poseKnown_ = true;
    }
}

glm::vec3 BulletWorld::velocityBefore(const Collider& c) const {
    const Rigidbody* b = c.driver_;
    return b && b->usedCollider_ == &c ? b->stepStartVelocity_ : glm::vec3(0.0f);
}

void BulletWorld::dispatchContacts() {
    struct Begun {
        std::shared_ptr<Component> first;
        std::shared_ptr<Component> second;
        bool trigger = false;
        Collision forFirst;
        Collision forSecond;
    };
    std::set<std::pair<uint64_t, uint64_t>> now;
    std::vector<Begun> begun;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        Collider* a = colliderOf(m->getBody0());
        Collider* b = colliderOf(m->getBody1());
        if (!a || !b || a == b) continue;
        bool touch = false;
        for (int k = 0; k < m->getNumContacts() && !touch; ++k) {
            touch = m->getContactPoint(k).getDistance() < kTouchDistance;
        }
        if (!touch) continue;
        // The older collider (joined first) is `first` and hears first.
        const bool swapped = a->serial_ > b->serial_;
        Collider* first = swapped ? b : a;
        Collider* second = swapped ? a : b;
        const std::pair<uint64_t, uint64_t> key{first->serial_, second->serial_};
        if (!now.insert(key).second || touching_.count(key)) continue;

        Begun e;
        e.first = first->shared_from_this();
        e.second = second->shared_from_this();
        e.trigger = first->isTrigger || second->isTrigger;
        if (!e.trigger) {
            // Bullet's normal points from body 1 towards body 0.
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& p = m->getContactPoint(k);
                if (p.getDistance() >= kTouchDistance) continue;
                const glm::vec3 normal = toGlm(p.m_normalWorldOnB);
                const ContactPoint on0{toGlm(p.m_positionWorldOnA), -normal, p.getDistance()};
                const ContactPoint on1{toGlm(p.m_positionWorldOnB), normal, p.getDistance()};
                // Each side gets the point on the other collider, normal towards itself.
                e.forFirst.contacts.push_back(swapped ? on0 : on1);
                e.forSecond.contacts.push_back(swapped ? on1 : on0);
            }
            const glm::vec3 v0 = velocityBefore(*a);
            const glm::vec3 v1 = velocityBefore(*b);
            e.forFirst.relativeVelocity = swapped ? v0 - v1 : v1 - v0;
            e.forSecond.relativeVelocity = -e.forFirst.relativeVelocity;
            e.forFirst.collider = second;
            e.forFirst.rigidbody = second->attachedRigidbody();
            e.forSecond.collider = first;
            e.forSecond.rigidbody = first->attachedRigidbody();
        }
        begun.push_back(std::move(e));
    }
    touching_ = std::move(now);

    for (Begun& e : begun) {
        auto& first = static_cast<Collider&>(*e.first);
        auto& second = static_cast<Collider&>(*e.second);
        if (e.trigger) {
            tellComponents(first.gameObject(), "onTriggerEnter",
                           [&](Component& c) { c.onTriggerEnter(second); });
            tellComponents(second.gameObject(), "onTriggerEnter",
                           [&](Component& c) { c.onTriggerEnter(first); });
        } else {
            tellComponents(first.gameObject(), "onCollisionEnter",
                           [&](Component& c) { c.onCollisionEnter(e.forFirst); });
            tellComponents(second.gameObject(), "onCollisionEnter",
                           [&](Component& c) { c.onCollisionEnter(e.forSecond); });
        }
    }
}

std::optional<RaycastHit> BulletWorld::raycast(const Ray& ray, float maxDistance,
                                               uint32_t layerMask) {
    sync();
    const float dirLength = glm::length(ray.direction);
    if (!(dirLength > 0.0f) || !std::isfinite(dirLength)) return std::nullopt;
    const glm::vec3 dir = ray.direction / dirLength;
    float length = maxDistance;
    if (!std::isfinite(length)) {
        // "Unlimited" ends just past the farthest corner of everything there is to hit.
        btVector3 lo;
        btVector3 hi;
        broadphase_->getBroadphaseAabb(lo, hi);
        float farthest = 0.0f;
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 corner((k & 1) ? hi.x() : lo.x(), (k & 2) ? hi.y() : lo.y(),
                                   (k & 4) ? hi.z() : lo.z());
            farthest = std::max(farthest, glm::length(corner - ray.origin));
        }
        length = farthest + 1.0f;
    }
    if (!(length > 0.0f)) return std::nullopt;
    const btVector3 from = toBt(ray.origin);
    const btVector3 to = toBt(ray.origin + dir * length);
    ClosestHit cb(layerMask);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces |
                 btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;

    Collider* c = colliderOf(cb.m_collisionObject);
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.collider = c;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = ray.origin + dir * hit.distance;
    const float nl = cb.normal.length();
    hit.normal = nl > 0.0f ? toGlm(cb.normal / nl) : -dir;
    hit.triangleIndex = cb.triangle;
    if (const auto* mc = dynamic_cast<const MeshCollider*>(c); mc && cb.triangle >= 0) {
        fillMeshHit(*mc, hit);
    } else {
        hit.triangleIndex = -1;
    }
    return hit;
}

}  // namespace orbiclast
