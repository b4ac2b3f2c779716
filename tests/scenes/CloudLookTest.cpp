/*
 * Steps the game scene from planet to planet and checks that the cloud layer is dressed for each
 * one. It looks at the layer from three sides: the colour and shape vector on the "Clouds"
 * object's material, the CLOUDS keyword on the planet's material, and the word the state dump
 * gives. The planets are reached by relative steps from Earth, so the order of the loads matters:
 * each block relies on where the one before it stopped.
 */
#include <nlohmann/json.hpp>

#include "game/GameSceneFixture.h"
#include "planet/SPlanetRenderer.h"
#include "platform/MeshRenderer.h"
#include "scenes/StateDump.h"
#include "session/SInitializer.h"

namespace orbiclast {
namespace {

class CloudLook : public test::GameSceneFixture {
protected:
    // A missing object gives a zero colour after the failed expectation, so the test goes on to
    // report instead of reading through null.
    glm::vec4 clouds() {
        GameObject* o = t.scene().find("Clouds", true);
        EXPECT_TRUE(o && o->activeSelf()) << "the cloud object stays active on every planet";
        return o ? o->getComponent<MeshRenderer>()->material()->color() : glm::vec4(0.0f);
    }
    // Veil, banding, band frequency and the limb's facing cosine.
    glm::vec4 shape() {
        GameObject* o = t.scene().find("Clouds", true);
        return o->getComponent<MeshRenderer>()->material()->getVector("_CloudShape");
    }
    std::string dumped() {
        return nlohmann::json::parse(dumpGameState(t.scene()))["clouds"].get<std::string>();
    }
    // The planet's own pass draws the layer; the shell's renderer never does.
    bool drawn() {
        EXPECT_FALSE(t.scene().find("Clouds", true)->getComponent<MeshRenderer>()->enabled());
        return t.scene()
            .find("SPlanet")
            ->getComponent<MeshRenderer>()
            ->material()
            ->isKeywordEnabled("CLOUDS");
    }
};

// Stepping from Earth back to Mercury and on to the gas giants: the cloud layer's look follows
// the planet instead of Earth's weather everywhere.
TEST_F(CloudLook, TheCloudLayerShowsWhatEachPlanetHas) {
    auto* initializer = t.scene().findObjectOfType<SInitializer>();
    ASSERT_NE(initializer, nullptr);
    EXPECT_GT(clouds().w, 0.5f) << "Earth";
    EXPECT_EQ(shape().y, 0.0f) << "Earth's weather is the cloud map's own";
    EXPECT_GT(shape().w, 0.0f) << "the shell fades before its rim leaves the globe";
    initializer->loadPreviousPlanet();
    t.step(2);
    const glm::vec4 venus = clouds();
    EXPECT_GE(venus.w, 0.95f) << "Venus is veiled";
    EXPECT_LT(venus.z, venus.x) << "in yellowish haze";
    EXPECT_GT(shape().x, 0.5f) << "a veil covers all of it";
    initializer->loadPreviousPlanet();
    t.step(2);
    EXPECT_EQ(clouds().w, 0.0f) << "Mercury has no air";
    EXPECT_FALSE(drawn()) << "nothing to see costs nothing to draw";
    EXPECT_EQ(dumped(), "none");
    // From Mercury three steps pass Venus and Earth and end on Mars.
    for (int i = 0; i < 3; ++i) {
        initializer->loadNextPlanet();
        t.step(2);
    }
    EXPECT_TRUE(drawn()) << "Mars has its thin haze";
    // Starting on Mars, each load moves one planet outward, so the names must stay in this order.
    for (const char* giant : {"Jupiter", "Saturn", "Uranus", "Neptune"}) {
        initializer->loadNextPlanet();
        t.step(2);
        const glm::vec4 haze = clouds();
        EXPECT_GT(haze.w, 0.0f) << giant;
        EXPECT_LT(haze.w, 0.6f) << giant << ": a haze over the bands, not Earth's clouds";
        EXPECT_GE(shape().y, 0.5f) << giant << ": the haze runs in bands";
        EXPECT_GT(shape().z, 4.0f) << giant;
        EXPECT_EQ(dumped(), "haze") << giant;
    }
    // Hiding is told apart from having no clouds: Neptune still has its haze, yet the dump changes
    // from "haze" to "hidden", not to "none" as on Mercury.
    t.scene().find("SPlanet")->getComponent<SPlanetRenderer>()->hideClouds();
    EXPECT_EQ(dumped(), "hidden");
}

}  // namespace
}  // namespace orbiclast
