// The population table is read twice: by the country map (the casualty board's people) and by
// the asset loader (Earth's night lights). Any document must be taken by both or refused by
// both, and when taken both must hold the same people: a count, never below zero.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "FuzzSupport.h"
#include "assets/CountryOutlines.h"
#include "countries/CountryFinder.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Resources.h"
#include "platform/Scene.h"
#include "state/Country.h"
#include "state/GameInstance.h"
#include "state/Planet.h"

namespace fuzz = orbiclast::fuzz;
using namespace orbiclast;

namespace {

// Three countries the game's table lists, and one it does not: the map shows what it took
// through the people of its countries.
constexpr const char* kOutlines = R"({"type": "FeatureCollection", "features": [
{"properties": {"ADMIN": "Zimbabwe"}, "geometry": {"type": "MultiPolygon", "coordinates":
  [[[[25, -22], [33, -22], [33, -15], [25, -15], [25, -22]]]]}},
{"properties": {"ADMIN": "Zambia"}, "geometry": {"type": "MultiPolygon", "coordinates":
  [[[[22, -15], [33, -15], [33, -8], [22, -8], [22, -15]]]]}},
{"properties": {"ADMIN": "Vatican"}, "geometry": {"type": "MultiPolygon", "coordinates":
  [[[[12.4, 41.9], [12.5, 41.9], [12.5, 42], [12.4, 42], [12.4, 41.9]]]]}},
{"properties": {"ADMIN": "Nowhere"}, "geometry": {"type": "MultiPolygon", "coordinates":
  [[[[-40, -40], [-30, -40], [-30, -30], [-40, -30], [-40, -40]]]]}}]})";

const std::filesystem::path& assetsFolder() {
    static const std::filesystem::path folder = [] {
        const auto assets = fuzz::scratchFolder() / "assets";
        std::filesystem::create_directories(assets / "resources");
        std::filesystem::create_directories(assets / "shaders");
        fuzz::writeBytes(assets / "resources" / "countries_cleaned.json", kOutlines);
        Resources::setAssetsDir(assets.string());
        return assets;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::writeBytes(assetsFolder() / "resources" / "countries_population.json", text);

    const auto lights = CountryOutlines::parsePopulation(text);
    if (lights) {
        for (const auto& [name, people] : *lights) FUZZ_CHECK(people >= 0);
    }

    GameInstance& game = GameInstance::getInstance();
    game.selectedPlanet = std::make_shared<Planet>(0);
    game.selectedPlanet->index = GameInstance::kEarthIndex;
    game.countries.clear();
    Engine engine;
    engine.scene().createObject("SPlanet")->addComponent<CountryFinder>();
    engine.frame(1.0f / 60.0f);

    // The map is drawn only from a table it took.
    const bool drawn = !game.countries.empty();
    FUZZ_CHECK(drawn == lights.has_value());
    if (!drawn) return 0;
    FUZZ_CHECK(game.countries.size() == 4);
    for (const auto& country : game.countries) {
        const auto listed = lights->find(country->name);
        FUZZ_CHECK(country->population == (listed == lights->end() ? 0 : listed->second));
        country->hit = 3;
        FUZZ_CHECK(country->getDead() >= 0 && country->getDead() <= country->population);
    }
    game.countries.clear();
    return 0;
}
