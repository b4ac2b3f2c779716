#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "game/GameSceneFixture.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/SphereCollider.h"
#include "scenes/StateDump.h"
#include "session/SInitializer.h"

namespace orbiclast {
namespace {

// What orbits each planet of the catalogue, by id.
struct Orbiter {
    int planet;
    const char* look;
};
void PrintTo(const Orbiter& o, std::ostream* os) {
    *os << o.planet << " " << o.look;
}

class SatelliteLook : public test::GameSceneFixture, public ::testing::WithParamInterface<Orbiter> {
protected:
    nlohmann::json dumped() { return nlohmann::json::parse(dumpGameState(t.scene()))["satellite"]; }
};

// Every planet keeps the game's press target on its orbit (its name, its collider), dressed as
// that planet's moon, or as a probe on a planet without one; the dump says which.
TEST_P(SatelliteLook, EachPlanetShowsItsOwnMoonOrAProbe) {
    const Orbiter& o = GetParam();
    t.scene().findObjectOfType<SInitializer>()->reloadPlanet(o.planet);
    t.step(2);
    const nlohmann::json satellite = dumped();
    EXPECT_EQ(satellite["look"], o.look);
    EXPECT_EQ(satellite["name"], "multiplier satellite");
    EXPECT_TRUE(satellite["active"].get<bool>());

    GameObject* object = t.scene().find("multiplier satellite");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->transform().parent()->gameObject().name(), "SatelliteOrbit");
    auto* collider = object->getComponent<SphereCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->enabled());
    EXPECT_NEAR(collider->radius * object->transform().localScale().x, 0.14f, 1e-4f)
        << "the press target keeps its size";
    const bool probe = std::string(o.look) == "probe";
    EXPECT_EQ(object->getComponent<MeshRenderer>()->enabled(), !probe) << "the moon's sphere";
    GameObject* craft = t.scene().find("Probe", true);
    ASSERT_NE(craft, nullptr);
    EXPECT_EQ(craft->activeInHierarchy(), probe);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, SatelliteLook,
                         ::testing::Values(Orbiter{0, "probe"}, Orbiter{1, "probe"},
                                           Orbiter{2, "Moon"}, Orbiter{3, "Phobos"},
                                           Orbiter{4, "Io"}, Orbiter{5, "Titan"},
                                           Orbiter{6, "Miranda"}, Orbiter{7, "Triton"},
                                           Orbiter{8, "Charon"}, Orbiter{9, "Moonlet"},
                                           Orbiter{10, "Umbra"}, Orbiter{11, "probe"},
                                           Orbiter{12, "Dysnomia"}));

class SatelliteColours : public test::GameSceneFixture {
protected:
    Material& moon() {
        return *t.scene().find("multiplier satellite")->getComponent<MeshRenderer>()->material();
    }
    void show(int planet) {
        t.scene().findObjectOfType<SInitializer>()->reloadPlanet(planet);
        t.step(2);
    }
};

// The moons are told apart by colour over the same rock: Earth's grey, Mars's small dark red-brown,
// Io's yellow, and Titan an even orange haze with no rock showing; back on Earth the grey
// Moon and its rock return.
TEST_F(SatelliteColours, TheMoonsWearTheirOwnColours) {
    const auto rock = moon().mainTexture();
    ASSERT_NE(rock, nullptr);
    const glm::vec4 earth = moon().color();
    EXPECT_NEAR(earth.x, earth.z, 0.05f) << "grey";
    EXPECT_GT(earth.x, 0.8f);

    const float earthSize = t.scene().find("multiplier satellite")->transform().localScale().x;
    show(3);
    EXPECT_LT(t.scene().find("multiplier satellite")->transform().localScale().x, earthSize * 0.7f)
        << "Phobos is a small rock";
    const glm::vec4 mars = moon().color();
    EXPECT_GT(mars.x, mars.z + 0.15f) << "red-brown";
    EXPECT_LT(mars.x, 0.6f) << "dark";
    EXPECT_EQ(moon().mainTexture(), rock);

    show(4);
    const glm::vec4 io = moon().color();
    EXPECT_GT(io.x, 0.9f);
    EXPECT_GT(io.y, 0.75f);
    EXPECT_LT(io.z, 0.5f) << "yellow";

    show(5);
    const glm::vec4 titan = moon().color();
    EXPECT_GT(titan.x, titan.z + 0.4f) << "orange";
    EXPECT_NE(moon().mainTexture(), rock) << "haze hides the rock";

    show(2);
    EXPECT_EQ(moon().color(), earth);
    EXPECT_EQ(moon().mainTexture(), rock);
}

}  // namespace
}  // namespace orbiclast
