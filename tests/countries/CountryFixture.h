#pragma once

#include <gtest/gtest.h>

#include <string>

#include "countries/CountryFinder.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RaycastHit.h"
#include "platform/Resources.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/GameInstance.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

namespace orbiclast::test {

// A scene with a CountryFinder reading small outline and population documents written into
// a private assets folder, a board parent and a row template (name, dead, bar).
class CountryFixture : public ::testing::Test {
protected:
    void SetUp() override { setPlanet(GameInstance::kEarthIndex); }
    void TearDown() override {
        Resources::setAssetsDir("");
        GameInstance::getInstance().countries.clear();
        setPlanet(GameInstance::kEarthIndex);
    }

    static void setPlanet(int index) {
        auto planet = std::make_shared<Planet>(0);
        planet->index = index;
        GameInstance::getInstance().selectedPlanet = planet;
    }

    // Writes the documents and starts a finder on them.
    CountryFinder* start(const std::string& outlines, const std::string& population = "[]") {
        writeBytes((dir.path() / "resources" / "countries_cleaned.json").string(), outlines);
        writeBytes((dir.path() / "resources" / "countries_population.json").string(), population);
        Resources::setAssetsDir(dir.path().string());
        board = ts.scene().createObject("Board");
        GameObject* planet = ts.scene().createObject("SPlanet");
        finder = planet->addComponent<CountryFinder>();
        finder->casualtiesParent = board;
        finder->casualtyRowTemplate = makeTemplate("Row", [](GameObject& row) {
            Scene& scene = row.scene();
            row.addComponent<RectTransform>();
            scene.createObject("Name", &row.transform())->addComponent<Text>();
            scene.createObject("Dead", &row.transform())->addComponent<Text>();
            GameObject* bar = scene.createObject("Bar", &row.transform());
            bar->addComponent<RectTransform>();
            bar->addComponent<RawImage>();
        });
        ts.step();
        return finder;
    }

    // A strike at the texture coordinate of (lon, lat).
    void strike(float lon, float lat) {
        RaycastHit hit;
        hit.textureCoord = {(lon + 180.0f) / 360.0f, (lat + 90.0f) / 180.0f};
        finder->createDmg(hit);
    }

    static std::string square(const std::string& name, float x0, float y0, float size) {
        const std::string a = std::to_string(x0), b = std::to_string(y0);
        const std::string c = std::to_string(x0 + size), d = std::to_string(y0 + size);
        return "{\"properties\":{\"ADMIN\":\"" + name + "\"},\"geometry\":{\"coordinates\":[[[[" +
               a + "," + b + "],[" + c + "," + b + "],[" + c + "," + d + "],[" + a + "," + d +
               "],[" + a + "," + b + "]]]]}}";
    }
    static std::string features(std::initializer_list<std::string> list) {
        std::string out = "{\"features\":[";
        bool first = true;
        for (const std::string& f : list) {
            out += (first ? "" : ",") + f;
            first = false;
        }
        return out + "]}";
    }

    Country& country(size_t i) { return *GameInstance::getInstance().countries.at(i); }

    TempDir dir;
    TestScene ts;
    GameObject* board = nullptr;
    CountryFinder* finder = nullptr;
};

}  // namespace orbiclast::test
