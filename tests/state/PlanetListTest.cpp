#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "assets/CountryOutlines.h"
#include "assets/PlanetTextures.h"
#include "menu/MenuSceneFixture.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ui/Text.h"
#include "scenes/StateDump.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {
namespace {

// What each planet is, as the player meets it. A descriptor edited by mistake (a ring on the
// wrong planet, a second planet with countries) shows here.
TEST(PlanetList, HoldsTheCatalogueInIdOrder) {
    struct Case {
        int id;
        const char* name;
        const char* clouds;
        bool ring, moon, sky, countries;
    };
    const Case cases[] = {
        {0, "Mercury", "none", false, true, false, false},
        {1, "Venus", "veil", false, false, false, false},
        {2, "Earth", "weather", false, false, false, true},
        {3, "Mars", "haze", false, false, false, false},
        {4, "Jupiter", "haze", false, false, false, false},
        {5, "Saturn", "haze", true, false, false, false},
        {6, "Uran", "haze", false, false, false, false},
        {7, "Neptune", "haze", false, false, true, false},
        {8, "Pluto", "none", false, false, false, false},
        {9, "Make", "weather", false, false, false, false},
        {10, "Mystery", "weather", false, false, false, false},
        {11, "Ceres", "none", false, false, false, false},
        {12, "Eris", "none", false, false, false, false},
    };
    ASSERT_EQ(PlanetList::all().size(), std::size(cases));
    for (const Case& c : cases) {
        const PlanetDescriptor* p = PlanetList::find(c.id);
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->id, c.id);
        EXPECT_STREQ(p->name, c.name);
        EXPECT_STREQ(p->clouds.name, c.clouds) << c.name;
        EXPECT_EQ(p->ring, c.ring) << c.name;
        EXPECT_EQ(p->moon, c.moon) << c.name;
        EXPECT_EQ(p->sky, c.sky) << c.name;
        EXPECT_EQ(p->countries, c.countries) << c.name;
        EXPECT_EQ(p->paint == nullptr, c.countries) << c.name << ": painted from the outlines";
    }
    EXPECT_EQ(PlanetList::find(-1), nullptr);
    EXPECT_EQ(PlanetList::find(13), nullptr);
}

class PlanetCatalogue : public test::MenuSceneFixture {
protected:
    nlohmann::json dump() { return nlohmann::json::parse(dumpGameState(t.scene())); }

    const MenuController::MenuButton* button(int id) {
        const auto& all = menu().buttons();
        const auto found =
            std::find_if(all.begin(), all.end(), [id](const auto& b) { return b.planetId == id; });
        return found == all.end() ? nullptr : &*found;
    }

    // The colour channels of a texture as its planet's own painter makes them at that size
    // (alpha carries Earth's night lights).
    static std::vector<uint8_t> paintedColour(const PlanetDescriptor& planet, int w, int h) {
        ImageData image(w, h);
        if (planet.paint) {
            planet.paint(image, PlanetTextures::kDefaultSeed, {});
        } else {
            static const auto outlines = CountryOutlines::load(CountryOutlines::defaultPath());
            image = PlanetTextures::makeEarth(w, h, PlanetTextures::kDefaultSeed, &*outlines).color;
        }
        return withoutAlpha(image.pixels);
    }
    static std::vector<uint8_t> withoutAlpha(const std::vector<uint8_t>& rgba) {
        std::vector<uint8_t> out;
        for (size_t i = 0; i < rgba.size(); ++i) {
            if (i % 4 != 3) out.push_back(rgba[i]);
        }
        return out;
    }
};

// Every entry of the list, whatever it holds: a button in the menu grid and the menu's dump,
// and once shown, its name in the dump, its own painter's texture and its own cloud look and
// ring on the planet.
TEST_F(PlanetCatalogue, EveryPlanetIsInTheMenuGridTheDumpAndTheScene) {
    const nlohmann::json menuButtons = dump()["menu"]["buttons"];
    EXPECT_EQ(menu().buttons().size(), PlanetList::all().size());
    EXPECT_EQ(menuButtons.size(), PlanetList::all().size());
    auto* renderer = t.scene().find("SPlanet")->getComponent<SPlanetRenderer>();
    Material* clouds = t.scene().find("Clouds", true)->getComponent<MeshRenderer>()->material();
    GameObject* ring = t.scene().find("Ring", true);
    for (const PlanetDescriptor& planet : PlanetList::all()) {
        SCOPED_TRACE(planet.name);
        const MenuController::MenuButton* b = button(planet.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->object->name(), "Planet " + std::to_string(planet.id));
        EXPECT_EQ(b->object->getComponentInChildren<Text>(true)->text, planet.name);
        const auto listed = std::find_if(menuButtons.begin(), menuButtons.end(),
                                         [&](auto& j) { return j["planetId"] == planet.id; });
        ASSERT_NE(listed, menuButtons.end());
        EXPECT_EQ((*listed)["name"], planet.name);

        init().reloadPlanet(planet.id);
        t.step();
        const nlohmann::json shown = dump();
        EXPECT_EQ(shown["planet"]["index"], planet.id);
        EXPECT_EQ(shown["planet"]["name"], planet.name);
        EXPECT_EQ(shown["clouds"], planet.clouds.name);
        EXPECT_EQ(clouds->color(), planet.clouds.color);
        EXPECT_EQ(ring->activeSelf(), planet.ring);
        EXPECT_EQ(renderer->material->getInt("is_earth"), planet.countries ? 1 : 0);

        auto texture = assets().planetTextures[static_cast<size_t>(planet.id)];
        ASSERT_EQ(renderer->planetTexture, texture);
        EXPECT_EQ(withoutAlpha(texture->rawData()),
                  paintedColour(planet, texture->width(), texture->height()))
            << "the texture is not its painter's";
    }
}

TEST_F(PlanetCatalogue, TheSatelliteWearsTheMoonAndTheBackgroundTheSky) {
    const auto wears = [&](const char* object) {
        return t.scene()
            .find(object, true)
            ->getComponent<MeshRenderer>()
            ->material()
            ->mainTexture();
    };
    EXPECT_EQ(wears("multiplier satellite"), assets().planetTextures[0]) << "Mercury";
    EXPECT_EQ(wears("BackgroundSphere"), assets().planetTextures[7]) << "Neptune";
}

}  // namespace
}  // namespace orbiclast
