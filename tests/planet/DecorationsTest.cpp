#include <gtest/gtest.h>

#include <algorithm>

#include "planet/Decorations.h"
#include "planet/SAtmosphere.h"
#include "planet/TPlanet.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

MeshRenderer* addRenderer(GameObject* o) {
    auto* r = o->addComponent<MeshRenderer>();
    r->setSharedMaterial(std::make_shared<Material>());
    return r;
}

TEST(SAtmosphere, GlowFollowsTheSelectedPlanetsOxygenEveryFrame) {
    test::TestScene t;
    GameObject* shell = t.scene().createObject("atmosphere");
    MeshRenderer* renderer = addRenderer(shell);
    auto* atmosphere = t.scene().createObject("planet")->addComponent<SAtmosphere>();
    atmosphere->atmoshpere = shell;
    GameInstance& game = GameInstance::getInstance();
    game.selectedPlanet = std::make_shared<Planet>();
    renderer->material()->setFloat("Vector1_A4FFD37B", 0.9f);
    t.step();
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("Vector1_A4FFD37B"), 0.0f);  // in play
    EXPECT_FALSE(renderer->enabled()) << "a shell that adds nothing is not drawn";
    game.selectedPlanet->oxygen = 5000;  // a quarter of 20 000
    t.step();
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("Vector1_A4FFD37B"), 0.125f);
    EXPECT_TRUE(renderer->enabled());
    game.selectedPlanet->oxygen = 0;
    t.step();
    EXPECT_FALSE(renderer->enabled());
    game.selectedPlanet = std::make_shared<Planet>();
}

TEST(TPlanet, FillsWaterAndShowsTheFallingLevel) {
    test::TestScene t;
    GameObject* o = t.scene().createObject("tplanet");
    MeshRenderer* renderer = addRenderer(o);
    GameObject* ring = t.scene().createObject("ring", &o->transform());
    auto* p = o->addComponent<TPlanet>();
    t.step();
    EXPECT_EQ(p->planet.index, 0);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_NE(renderer->material()->getFloat("ContinentShape"), 30.0f);
    EXPECT_EQ(renderer->material()->getFloat("ContinentShape"), p->planet.continentType);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("WaterLevel"), 0.998f);
    t.step(499);
    EXPECT_EQ(p->planet.water, 5000);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("WaterLevel"), 0.0f);
    EXPECT_FLOAT_EQ(renderer->material()->getFloat("GrassLevel"), 0.0f);
}

TEST(Rotator, TurnsByItsFactorEveryFrameWhateverTheFrameRate) {
    for (float dt : {0.005f, 0.1f}) {
        test::TestScene t(dt);
        auto* r = t.scene().createObject("spinner")->addComponent<rotator>();
        r->factor = {0, 1, 0};
        t.step(30);
        EXPECT_NEAR(r->transform().localEulerAngles().y, 30.0f, 1e-3f) << dt;
    }
}

}  // namespace
}  // namespace orbiclast
