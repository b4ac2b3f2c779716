#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"
#include "tools/MorphNormals.h"

namespace orbiclast {

class Camera;
class DamageMarkers;
class GameInstance;
class LineRenderer;
class MakeHole;
class SPlanetRenderer;
class SoundEffects;

// The skull: made at the camera by the tool controller, which sets `movingDestination`.
//
// Start: a red copy of its own mesh is turned to face along its local position (plus 90
// degrees of yaw unless the quality is "low"), the unit-sphere version of that turned mesh is
// made, and the copy shrinks to 0.8. It then approaches the destination exponentially (40 % of
// the gap per second) until within 0.2, facing the main camera (so the player sees its face
// coming); its end effect bursts. From the next frame on it fires
// a horizontal beam at the axis: a hit on an object named with "Planet" plays the horror
// sound, moves the line and end effect and wipes every damage marker. After one second of
// beam, fifteen seconds of morph: each frame the sphere moves a growing step towards the skull
// shape and becomes the planet's shown mesh (the collider keeps the old planet). The final
// frame hands the red skull over as the planet's shown and collision mesh, silences the main
// effect source, sets `isSkull` and destroys the object.
class Skull : public Component {
public:
    static constexpr float kApproachRate = 0.4f;
    static constexpr float kArrival = 0.2f;
    static constexpr float kShrink = 0.8f;

    Ref<GameObject> endVFX;  // set in the template
    glm::vec3 movingDestination{0.0f};
    bool isMovingTowardsPlanet = true;
    float move = 0.0f;
    float laserDuration = 15.0f;
    float initialLaserDuration = 1.0f;

    Skull();
    void start() override;
    void update() override;

    const MeshRef& finalMesh() const { return skullMesh; }
    const MeshRef& sphereMesh() const { return changedMeshSphere; }
    const LineRenderer* line() const;
    // "flying", "beam" or "morph".
    const char* state() const;

    // The mesh operations, public for the tests.
    static MeshRef copyMesh(const Mesh& mesh);
    static MeshRef changeToSphere(const Mesh& skull);
    static void narrowVertices(Mesh& mesh);
    void rotateMesh(Mesh& meshToRotate, float additionalDegree) const;

private:
    void moveTowardsPlanet();
    void shoot();
    void fireLaser();
    // True when it left `from`'s normals right for its new positions.
    bool smoothChangeMesh(Mesh& from, const Mesh& to);
    Camera* mainCamera();

    MeshRef skullMesh;
    MeshRef changedMeshSphere;
    std::vector<glm::vec3> morphed_;  // changedMeshSphere's positions, kept to skip read-backs
    // Every step moves each vertex the same share of its gap to the skull, so the sphere stays
    // sphere + (1 - remaining_) (skull - sphere) and its normals follow from three sums.
    double remaining_ = 1.0;
    MorphNormals morphNormals_;
    Ref<LineRenderer> lr;
    Ref<Camera> camera_;
    Ref<MakeHole> makeHole;
    Ref<SPlanetRenderer> sPlanetRenderer;
    Ref<DamageMarkers> markers;
    Ref<SoundEffects> soundEffects;
    GameInstance* gameInstance = nullptr;
};

}  // namespace orbiclast
