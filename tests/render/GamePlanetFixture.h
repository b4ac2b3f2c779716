#pragma once

#include <memory>
#include <string>

#include "assets/PlanetMesh.h"
#include "deformation/MakeHole.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Physics.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "render/RenderFixture.h"
#include "render/SmallGameAssets.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"

namespace orbiclast::test {

// The real game scene in a window, with Earth at a quality and its clouds put away, for tests
// that strike the planet the way a rocket impact strikes: the camera ray through a screen point
// and the hit record of that ray.
class GamePlanetFixture : public RenderFixture {
protected:
    void buildGame(const std::string& quality) {
        GameInstance& game = GameInstance::getInstance();
        game.quality = quality;
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = 2;
        Services::setAnalytics(std::make_shared<RecordingAnalytics>());
        buildGameScene(ts.scene(), smallGameAssets());
        frames(1);
        planet = ts.scene().find("SPlanet");
        ASSERT_NE(planet, nullptr);
        planet->getComponent<SPlanetRenderer>()->hideClouds();
        camera = Camera::main(ts.scene());
        ASSERT_NE(camera, nullptr);
        hole = planet->getComponent<MakeHole>();
        ASSERT_NE(hole, nullptr);
    }

    void TearDown() override {
        Services::reset();
        RenderFixture::TearDown();
    }

    glm::vec3 pixelOf(float longitude, float latitude) const {
        const auto q = PlanetMesh::qualityOf(GameInstance::getInstance().quality);
        return camera->worldToScreenPoint(PlanetMesh::worldPoint(longitude, latitude, q));
    }

    // `count` rocket impacts carrying the hit of one tap at `pixel`.
    void strike(const glm::vec3& pixel, int count) {
        const Ray ray = camera->screenPointToRay(pixel);
        const auto hit = Physics::raycast(ray);
        ASSERT_TRUE(hit.has_value());
        for (int i = 0; i < count; ++i) hole->reMesh(ray.direction, *hit, 0.04f);
    }

    GameObject* planet = nullptr;
    Camera* camera = nullptr;
    MakeHole* hole = nullptr;
};

}  // namespace orbiclast::test
