// A laser drag seen in a window: the burnt track where it went, gone again under the repair
// beam.

#include <algorithm>
#include <memory>

#include "assets/GameAssets.h"
#include "assets/PlanetMesh.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "render/RenderFixture.h"
#include "render/SmallGameAssets.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"
#include "support/ScriptedInput.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

class BeamTrack : public test::RenderFixture {
protected:
    static const GameAssets& assets() { return test::smallGameAssets(); }

    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped()) return;
        GameInstance& game = GameInstance::getInstance();
        game.quality = "high";
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = 3;  // Mars: a plain lit ground
        Services::setAnalytics(std::make_shared<RecordingAnalytics>());
        input = std::make_unique<test::ScriptedInput>(ts.engine(), kWidth, kHeight);
        buildGameScene(ts.scene(), assets());
        frames(1);
        ts.scene().find("SPlanet")->getComponent<SPlanetRenderer>()->hideClouds();
        camera = Camera::main(ts.scene());
        tools = ts.scene().findObjectOfType<EffectsController>();
    }

    void TearDown() override {
        input.reset();
        Services::reset();
        RenderFixture::TearDown();
    }

    glm::vec2 pixelOf(float longitude, float latitude) const {
        const glm::vec3 p = camera->worldToScreenPoint(
            PlanetMesh::worldPoint(longitude, latitude, PlanetQuality::High));
        return {p.x, p.y};
    }

    // Holds the selected beam along the equator from `fromLon` to `toLon`, a degree a frame.
    void drag(float fromLon, float toLon) {
        input->press(pixelOf(fromLon, 0.0f));
        frames(1);
        for (float lon = fromLon; lon <= toLon; lon += 1.0f) {
            input->move(pixelOf(lon, 0.0f));
            frames(1);
        }
        input->release(pixelOf(toLon, 0.0f));
        frames(2);
    }

    std::unique_ptr<test::ScriptedInput> input;
    Camera* camera = nullptr;
    EffectsController* tools = nullptr;
};

TEST_F(BeamTrack, ALaserDragLeavesADarkTrackThatTheRepairBeamTakesAway) {
    const float track[] = {78.0f, 84.0f, 90.0f, 96.0f};
    const auto before = frames(2);
    ASSERT_EQ(tools->toolName(tools->selectedTool), "LASER");
    drag(72.0f, 102.0f);
    const auto burnt = frames(2);
    keep(*burnt, "laser");
    for (float lon : track) {
        const glm::vec3 p(pixelOf(lon, 0.0f), 0.0f);
        EXPECT_LT(brightness(at(*burnt, p)), brightness(at(*before, p)) * 0.6f) << lon;
    }
    // Away from the track the ground is as it was.
    const glm::vec3 away(pixelOf(90.0f, 25.0f), 0.0f);
    EXPECT_NEAR(brightness(at(*burnt, away)), brightness(at(*before, away)), 0.05f);

    tools->selectTool("REPAIR");
    drag(72.0f, 102.0f);
    const auto repaired = frames(2);
    keep(*repaired, "repair");
    for (float lon : track) {
        const glm::vec3 p(pixelOf(lon, 0.0f), 0.0f);
        EXPECT_NEAR(brightness(at(*repaired, p)), brightness(at(*before, p)), 0.06f) << lon;
    }
}

// The ice beam's frost glints (crystals far brighter than the pale rime round them), and its
// look is drawn only while frost lies somewhere: the repair beam takes the last of it and the
// look with it.
TEST_F(BeamTrack, TheIceBeamsFrostGlintsAndItsLookGoesWithTheLastOfIt) {
    Material* ground = ts.scene().find("SPlanet")->getComponent<MeshRenderer>()->material();
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->isKeywordEnabled("FROST")) << "no frost yet";
    tools->selectTool("ICE_LASER");
    drag(72.0f, 102.0f);
    const auto frosted = frames(2);
    keep(*frosted, "ice");
    EXPECT_TRUE(ground->isKeywordEnabled("FROST"));
    int rime = 0;
    int glints = 0;
    const glm::vec2 from = pixelOf(80.0f, 0.0f);
    const glm::vec2 to = pixelOf(94.0f, 0.0f);
    for (int x = static_cast<int>(from.x); x <= static_cast<int>(to.x); ++x) {
        for (int y = static_cast<int>(from.y) - 6; y <= static_cast<int>(from.y) + 6; ++y) {
            const glm::vec4 c = frosted->getPixel(x, y);
            if (c.z > c.x) ++rime;  // pale, bluish, on Mars's red ground
            if (brightness(c) > 0.85f) ++glints;
        }
    }
    EXPECT_GT(rime, 40) << "no frost on the track";
    EXPECT_GT(glints, 2) << "no crystals glint";
    EXPECT_LT(glints, rime / 3) << "the whole track glares";

    tools->selectTool("REPAIR");
    drag(60.0f, 114.0f);
    frames(2);
    EXPECT_FALSE(ground->isKeywordEnabled("FROST")) << "the repair took the frost";
}

}  // namespace
}  // namespace orbiclast
