#include "game/GameSceneFixture.h"
#include "platform/MeshRenderer.h"
#include "state/SInitializer.h"

namespace orbiclast {
namespace {

class CloudLook : public test::GameSceneFixture {
protected:
    glm::vec4 clouds() {
        GameObject* o = t.scene().find("Clouds", true);
        EXPECT_TRUE(o && o->activeSelf()) << "the cloud object stays active on every planet";
        return o ? o->getComponent<MeshRenderer>()->material()->color() : glm::vec4(0.0f);
    }
};

// Stepping from Earth back to Mercury and on to the gas giants: the cloud layer's look follows
// the planet instead of Earth's weather everywhere.
TEST_F(CloudLook, TheCloudLayerShowsWhatEachPlanetHas) {
    auto* initializer = t.scene().findObjectOfType<SInitializer>();
    ASSERT_NE(initializer, nullptr);
    EXPECT_GT(clouds().w, 0.5f) << "Earth";
    initializer->loadPreviousPlanet();
    t.step(2);
    const glm::vec4 venus = clouds();
    EXPECT_GE(venus.w, 0.95f) << "Venus is veiled";
    EXPECT_LT(venus.z, venus.x) << "in yellowish haze";
    initializer->loadPreviousPlanet();
    t.step(2);
    EXPECT_EQ(clouds().w, 0.0f) << "Mercury has no air";
    for (int i = 0; i < 4; ++i) {
        initializer->loadNextPlanet();
        t.step(2);
    }
    const glm::vec4 jupiter = clouds();
    EXPECT_GT(jupiter.w, 0.0f);
    EXPECT_LT(jupiter.w, 0.6f) << "a haze over the bands, not Earth's clouds";
}

}  // namespace
}  // namespace orbiclast
