#include "tools/Skull.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "audio/SoundEffects.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Camera.h"
#include "platform/LineRenderer.h"
#include "platform/MeshFilter.h"
#include "platform/ParticleSystem.h"
#include "platform/PhysicsWorld.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/Transform.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};

std::vector<glm::vec4> allRed(size_t n) {
    return std::vector<glm::vec4>(n, kRed);
}

}  // namespace

Skull::Skull() : gameInstance(&GameInstance::getInstance()) {}

MeshRef Skull::copyMesh(const Mesh& mesh) {
    auto copy = std::make_shared<Mesh>(mesh.name());
    copy->setVertices(mesh.vertices());
    copy->setTriangles(mesh.triangles());
    copy->setUv(mesh.uv());
    copy->setNormals(mesh.normals());
    copy->setTangents(mesh.tangents());
    copy->setColors(allRed(mesh.vertices().size()));
    copy->markDynamic();
    return copy;
}

void Skull::rotateMesh(Mesh& meshToRotate, float additionalDegree) const {
    const glm::vec3 forward = transform().localPosition();
    glm::vec3 euler = Transform::toEuler(Transform::lookRotation(forward, glm::vec3(0, 1, 0)));
    euler.y += additionalDegree;
    const glm::quat turn = Transform::fromEuler(euler);
    std::vector<glm::vec3> v = meshToRotate.vertices();
    for (glm::vec3& p : v) p = turn * p;
    meshToRotate.setVertices(std::move(v));
}

MeshRef Skull::changeToSphere(const Mesh& skull) {
    auto sphere = std::make_shared<Mesh>(skull.name() + " sphere");
    std::vector<glm::vec3> v = skull.vertices();
    for (glm::vec3& p : v) {
        const float len = glm::length(p);
        if (len > 0.0f) p /= len;
    }
    sphere->setVertices(std::move(v));
    sphere->setTriangles(skull.triangles());
    sphere->setUv(skull.uv());
    sphere->setNormals(skull.normals());
    sphere->setTangents(skull.tangents());
    sphere->setColors(allRed(skull.vertices().size()));
    sphere->markDynamic();
    return sphere;
}

void Skull::narrowVertices(Mesh& mesh) {
    std::vector<glm::vec3> v = mesh.vertices();
    for (glm::vec3& p : v) p *= kShrink;
    mesh.setVertices(std::move(v));
}

const LineRenderer* Skull::line() const {
    return lr.get();
}

const char* Skull::state() const {
    if (isMovingTowardsPlanet) return "flying";
    return initialLaserDuration > 0.0f ? "beam" : "morph";
}

Camera* Skull::mainCamera() {
    if (Camera* camera = camera_.get(); camera && camera->enabled()) return camera;
    camera_ = Camera::main(scene());
    return camera_.get();
}

void Skull::start() {
    const MeshFilter* filter = gameObject().getComponent<MeshFilter>();
    const Mesh empty;
    const Mesh& own = filter && filter->sharedMesh() ? *filter->sharedMesh() : empty;
    skullMesh = copyMesh(own);
    rotateMesh(*skullMesh, gameInstance->quality == "low" ? 0.0f : 90.0f);
    changedMeshSphere = changeToSphere(*skullMesh);
    morphed_ = changedMeshSphere->vertices();
    narrowVertices(*skullMesh);

    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        makeHole = holeMaker->getComponent<MakeHole>();
        sPlanetRenderer = holeMaker->getComponent<SPlanetRenderer>();
    }
    lr = gameObject().getComponent<LineRenderer>();
    if (LineRenderer* line = lr.get()) {
        line->useWorldSpace = true;
        line->setPosition(0, transform().position());
        line->setPosition(1, transform().position());
    }
    if (GameObject* effect = endVFX.get()) effect->transform().setLocalPosition(glm::vec3(0.0f));
    if (GameObject* parent = scene().findWithTag("DamagePrefabParent")) {
        markers = DamageMarkers::of(*parent);
    }
    soundEffects = SoundEffects::Instance();
}

void Skull::update() {
    if (isMovingTowardsPlanet) {
        moveTowardsPlanet();
    } else {
        shoot();
    }
}

void Skull::moveTowardsPlanet() {
    glm::vec3 p = transform().position();
    p += (movingDestination - p) * (Time::deltaTime() * kApproachRate);
    transform().setPosition(p);
    // It faces the player as it comes (the back of its head told nothing); with no camera, or
    // still at the camera's place, it faces the axis.
    const Camera* camera = mainCamera();
    const glm::vec3 eye = camera ? camera->transform().position() : p;
    const glm::vec3 axisPoint(0.0f, p.y, 0.0f);
    if (glm::length(eye - p) > 1e-3f) {
        transform().lookAt(eye, glm::vec3(0.0f, 1.0f, 0.0f));
    } else if (glm::length(axisPoint - p) > 1e-6f) {
        transform().lookAt(axisPoint);
    }
    if (glm::distance(movingDestination, p) < kArrival) {
        isMovingTowardsPlanet = false;
        if (GameObject* effect = endVFX.get()) {
            for (ParticleSystem* ps : effect->getComponentsInChildren<ParticleSystem>()) {
                ps->play(false);
            }
        }
    }
}

void Skull::shoot() {
    fireLaser();
    initialLaserDuration -= Time::deltaTime();
    if (SPlanetRenderer* renderer = sPlanetRenderer.get()) renderer->hideClouds();
    if (initialLaserDuration > 0.0f) return;
    laserDuration -= Time::deltaTime();
    MakeHole* hole = makeHole.get();
    if (laserDuration > 0.0f) {
        const bool normalsRight = smoothChangeMesh(*changedMeshSphere, *skullMesh);
        if (hole) hole->changeMesh(changedMeshSphere, false, {.normalsRight = normalsRight});
        return;
    }
    skullMesh->setColors(allRed(skullMesh->vertices().size()));
    if (hole) hole->changeMesh(skullMesh, true);
    if (SoundEffects* sounds = soundEffects.get()) sounds->stopAudio();
    scene().destroy(&gameObject());
    gameInstance->isSkull = true;
}

void Skull::fireLaser() {
    const glm::vec3 p = transform().position();
    const glm::vec3 direction(-p.x, 0.0f, -p.z);
    // On the axis the beam has no direction; it hits nothing (a zero ray never does).
    const Ray ray(p, direction);
    if (glm::length(ray.direction) == 0.0f) return;
    const auto found = PhysicsWorld::of(scene()).raycast(ray);
    if (!found) return;
    const GameObject* target = found->gameObject();
    if (!target || target->name().find("Planet") == std::string::npos) return;
    if (SoundEffects* sounds = soundEffects.get()) sounds->playHorror();
    const Camera* camera = mainCamera();
    if (GameObject* effect = endVFX.get(); effect && camera) {
        effect->transform().setPosition(found->point - 0.1f * camera->transform().forward());
    }
    if (LineRenderer* line = lr.get()) {
        line->setPosition(0, p);
        line->setPosition(1, found->point);
    }
    if (GameObject* parent = scene().findWithTag("DamagePrefabParent")) {
        for (Transform* child : parent->transform().children()) {
            scene().destroy(&child->gameObject());
        }
    }
}

bool Skull::smoothChangeMesh(Mesh& from, const Mesh& to) {
    move += Time::deltaTime() / 1000.0f;
    const float w = std::clamp(move, 0.0f, 1.0f);
    const std::vector<glm::vec3>& target = to.vertices();
    const size_t n = std::min(target.size(), morphed_.size());
    if (from.vertexCount() != morphed_.size()) {
        // Resized behind our back: written whole, normals left to the planet.
        for (size_t i = 0; i < n; ++i) morphed_[i] += (target[i] - morphed_[i]) * w;
        from.setVertices(morphed_);
        return false;
    }
    if (morphNormals_.vertexCount() != morphed_.size()) {
        // The first step: morphed_ is still the sphere.
        morphNormals_ = MorphNormals(from, target);
        remaining_ = 1.0;
    }
    std::vector<glm::vec3>& out = from.editVertices();
    for (size_t i = 0; i < n; ++i) out[i] = morphed_[i] += (target[i] - morphed_[i]) * w;
    from.markDirty(Mesh::kPositions, 0, static_cast<uint32_t>(n));
    from.recalculateBounds();
    remaining_ *= 1.0 - static_cast<double>(w);
    const auto t = static_cast<float>(1.0 - remaining_);
    if (from.normals().size() == from.vertexCount()) {
        morphNormals_.write(t, from.editNormals());
        from.markDirty(Mesh::kNormals, 0, static_cast<uint32_t>(from.vertexCount()));
    } else {
        std::vector<glm::vec3> normals;
        morphNormals_.write(t, normals);
        from.setNormals(std::move(normals));
    }
    return true;
}

}  // namespace orbiclast
