#include <gtest/gtest.h>

#include "countries/CountryFinder.h"
#include "planet/EarthNightLights.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/RaycastHit.h"
#include "platform/Resources.h"
#include "platform/Texture.h"
#include "state/GameInstance.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

class NightLights : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeBytes((dir.path() / "resources" / "countries_cleaned.json").string(),
                         R"({"features":[{"properties":{"ADMIN":"A"},"geometry":{"coordinates":)"
                         R"([[[[0,0],[10,0],[10,10],[0,10],[0,0]]]]}}]})");
        test::writeBytes((dir.path() / "resources" / "countries_population.json").string(),
                         R"([{"country":"A","population":1000}])");
        Resources::setAssetsDir(dir.path().string());
        setPlanet(GameInstance::kEarthIndex);
        GameObject* planet = ts.scene().createObject("SPlanet");
        renderer = planet->addComponent<MeshRenderer>();
        renderer->setSharedMaterial(std::make_shared<Material>("Planet"));
        finder = planet->addComponent<CountryFinder>();
        lights = planet->addComponent<EarthNightLights>();
        lights->lights = std::make_shared<Texture2D>(4, 2);
        lights->countryIds = std::make_shared<Texture2D>(4, 2);
        lights->planetRenderer = renderer;
        lights->countries = finder;
        ts.step();
    }
    void TearDown() override { Resources::setAssetsDir(""); }
    static void setPlanet(int index) {
        auto planet = std::make_shared<Planet>(0);
        planet->index = index;
        GameInstance::getInstance().selectedPlanet = planet;
    }
    int enabled() { return renderer->material()->isKeywordEnabled("NIGHT_LIGHTS") ? 1 : 0; }

    test::TempDir dir;
    test::TestScene ts;
    MeshRenderer* renderer = nullptr;
    CountryFinder* finder = nullptr;
    EarthNightLights* lights = nullptr;
};

TEST_F(NightLights, OnForEarthOnHighQualityOnly) {
    EXPECT_TRUE(lights->lit());
    EXPECT_EQ(enabled(), 1);
    GameInstance::getInstance().quality = "low";
    ts.step();
    EXPECT_EQ(enabled(), 0);
    GameInstance::getInstance().quality = "high";
    setPlanet(3);
    ts.step();
    EXPECT_EQ(enabled(), 0);
    setPlanet(GameInstance::kEarthIndex);
    ts.step();
    EXPECT_EQ(enabled(), 1);
}

TEST_F(NightLights, AStruckCountryDimsWithItsShareOfDead) {
    EXPECT_FLOAT_EQ(lights->lightLeft(0), 1.0f);
    RaycastHit hit;
    hit.textureCoord = {(5.0f + 180.0f) / 360.0f, (5.0f + 90.0f) / 180.0f};
    for (int i = 0; i < 50; ++i) finder->createDmg(hit);  // 1 % of the people per hit
    ts.step();
    EXPECT_NEAR(lights->lightLeft(0), 0.5f, 0.01f);
}

}  // namespace
}  // namespace orbiclast
