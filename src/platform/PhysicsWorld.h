#pragma once

#include <glm/vec3.hpp>
#include <limits>
#include <memory>
#include <optional>

#include "platform/Layers.h"
#include "platform/Ray.h"
#include "platform/RaycastHit.h"

namespace orbiclast {

class BulletWorld;
class Engine;
class Scene;

// The physics of one scene: its colliders and rigid bodies in a Bullet world.
//
// Each Engine steps the world of its scene once per fixed step, after `fixedUpdate`: the world
// first takes the scene's poses, then simulates, writes dynamic bodies back to their
// transforms, and finally calls onTriggerEnter / onCollisionEnter for contacts that began in
// the step. Those callbacks run like any other (Scene::safeCall): destruction they request is
// applied at the end of the frame, and objects they create join the next step.
class PhysicsWorld {
public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The world of `scene`, made on first use; it lives as long as the scene.
    static PhysicsWorld& of(Scene& scene);
    // Null while the scene has none.
    static PhysicsWorld* find(Scene& scene);
    // Steps the world of `engine`'s scene in each of its fixed steps. The Engine calls it.
    static void install(Engine& engine);

    // Closest hit of `ray` within `maxDistance` on colliders whose object's layer is in
    // `layerMask`; triggers count. Mesh colliders are hit from their front faces only.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kUnlimited,
                                      uint32_t layerMask = Layers::kDefaultRaycastMask);
    void step(float dt);
    // Takes the scene's poses and collider fields now (ray casts and steps do it themselves).
    void syncTransforms();

    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);

    const std::shared_ptr<BulletWorld>& bullet() const { return bullet_; }

    PhysicsWorld();
    ~PhysicsWorld();

private:
    std::shared_ptr<BulletWorld> bullet_;
};

}  // namespace orbiclast
