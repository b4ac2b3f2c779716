#pragma once

#include <gtest/gtest.h>

#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Physics.h"
#include "state/GameInstance.h"
#include "support/TestScene.h"
#include "support/UvSphere.h"

namespace orbiclast::test {

// A hit record naming only a triangle, which is all a strike reads.
inline RaycastHit hitOnTriangle(int index) {
    RaycastHit h;
    h.triangleIndex = index;
    return h;
}

// The planet as the game scene has it: "SPlanet" (scale 2, mesh radius 1) under a parent the
// quality switch turns, with mesh filter, mesh collider and MakeHole, and a main camera.
// Quality starts "high" in every test.
class PlanetFixture : public ::testing::Test {
protected:
    explicit PlanetFixture(int rings = 24, int segments = 48)
        : base(makeUvSphere(rings, segments)) {
        GameObject* cam = scene().createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        camera = cam->addComponent<Camera>();
        parent = scene().createObject("PlanetParent");
        planet = scene().createObject("SPlanet", &parent->transform());
        planet->setTag("hole_maker");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        filter = planet->addComponent<MeshFilter>(base);
        collider = planet->addComponent<MeshCollider>(base);
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;
        ts.step();  // starts everything
    }

    Scene& scene() { return ts.scene(); }
    const MeshRef& mesh() const { return hole->workingMesh(); }

    // The hit of a ray from `from` towards the planet's centre (or `at`).
    RaycastHit hitFrom(const glm::vec3& from, const glm::vec3& at = glm::vec3(0.0f)) {
        auto hit = Physics::raycast(Ray(from, at - from));
        EXPECT_TRUE(hit.has_value());
        return hit ? *hit : RaycastHit{};
    }
    static RaycastHit onTriangle(int index) { return hitOnTriangle(index); }

    TestScene ts{0.02f};
    MeshRef base;
    Camera* camera = nullptr;
    GameObject* parent = nullptr;
    GameObject* planet = nullptr;
    MeshFilter* filter = nullptr;
    MeshCollider* collider = nullptr;
    MakeHole* hole = nullptr;
};

}  // namespace orbiclast::test
