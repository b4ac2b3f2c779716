// The saved history is a file anyone can replace, and Continue plays it on the real game
// scene. Whatever the file holds, Continue either refuses it with "FILE:LINE: what" (always
// when the recipe does not parse) and leaves the planet and its history exactly as they were,
// or plays all of it: the recipe's planet
// and quality, one undoable action per action that changed something, a rewind to the start
// and back that ends on the same planet to the byte, and a history that goes on recording.
//
// One headless game scene (small generated assets) serves every input; Continue runs in the
// input stage of a frame, where a button's click runs, so a fault thrown out of it is caught
// and logged as the engine does for any callback, and then checked here.

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "assets/GameAssets.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Mesh.h"
#include "platform/RaycastHit.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "scenes/GameScene.h"
#include "session/SInitializer.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "state/StrikeObserver.h"
#include "state/StrikeRecipe.h"
#include "ui/HistoryUi.h"

namespace fuzz = orbiclast::fuzz;
using namespace orbiclast;

namespace {

struct Game {
    Engine engine;
    std::shared_ptr<GameAssets> assets = GameAssets::loadSmall();
    std::function<void()> inInput;  // run in the next frame's input stage

    Game() {
        GameInstance& game = GameInstance::getInstance();
        game.quality = "high";
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = GameInstance::kEarthIndex;
        Screen::setSize(1280, 720);
        engine.setInputHook([this] {
            if (inInput) std::exchange(inInput, nullptr)();
        });
        buildGameScene(engine.scene(), *assets,
                       (fuzz::scratchFolder() / "history.recipe").string());
        step();
    }
    void step() { engine.frame(1.0f / 60.0f); }
    Scene& scene() { return engine.scene(); }
    StrikeHistory& history() { return *scene().findObjectOfType<StrikeHistory>(); }
    SInitializer& initializer() { return *scene().findObjectOfType<SInitializer>(); }
    MakeHole& hole() { return *scene().find("SPlanet")->getComponent<MakeHole>(); }
};

Game& game() {
    static Game* g = new Game();  // lives to the end: the scene's objects outlast any exit
    return *g;
}

struct PlanetState {
    int planet = -1;
    std::string quality;
    size_t actions = 0;
    size_t position = 0;
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec4> colors;
    std::vector<std::pair<std::string, glm::vec3>> markers;
    std::vector<int32_t> hits;
};

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

PlanetState now(Game& g) {
    PlanetState s;
    const GameInstance& instance = GameInstance::getInstance();
    s.planet = instance.selectedPlanet ? instance.selectedPlanet->index : -1;
    s.quality = instance.quality;
    s.actions = g.history().actions();
    s.position = g.history().position();
    s.vertices = g.hole().workingVertices();
    s.colors = g.hole().workingColors();
    for (const Transform* c : g.scene().findWithTag("DamagePrefabParent")->transform().children()) {
        if (!c->gameObject().isDestroyed())
            s.markers.emplace_back(c->gameObject().name(), c->position());
    }
    for (const auto& c : instance.countries) s.hits.push_back(c->hit);
    return s;
}

bool samePlanet(const PlanetState& a, const PlanetState& b) {
    if (a.markers.size() != b.markers.size()) return false;
    for (size_t i = 0; i < a.markers.size(); ++i) {
        if (a.markers[i].first != b.markers[i].first ||
            std::memcmp(&a.markers[i].second, &b.markers[i].second, sizeof(glm::vec3)) != 0)
            return false;
    }
    return a.planet == b.planet && a.quality == b.quality && sameBytes(a.vertices, b.vertices) &&
           sameBytes(a.colors, b.colors) && a.hits == b.hits;
}

// Actions of the recipe the history keeps: those with a step it can make (a marker of a
// template nobody registered is left out).
size_t keptActions(const StrikeRecipe& recipe) {
    size_t kept = 0;
    for (const auto& action : recipe.actions) {
        for (const auto& s : action.steps) {
            if (s.step.kind != StrikeHistory::StepKind::Marker ||
                DamageMarkers::templateNamed(s.name)) {
                ++kept;
                break;
            }
        }
    }
    return kept;
}

// A rocket's crater through the middle triangle, towards the centre, as one action.
void strike(Game& g) {
    MakeHole& hole = g.hole();
    RaycastHit hit;
    hit.triangleIndex = static_cast<int>(hole.workingMesh()->triangleCount() / 2);
    const int corner = hole.workingMesh()->triangles()[static_cast<size_t>(hit.triangleIndex) * 3];
    const glm::vec3 inward = -(hole.transform().parent()->rotation() *
                               hole.workingVertices()[static_cast<size_t>(corner)]);
    strikeActionBegin("ROCKET");
    hole.reMesh(inward, hit, 0.04f);
    strikeActionEnd();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    Game& g = game();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = g.history().savePath();
    // A save of the last input's play still being written would land over this one.
    g.history().finishSaving();
    fuzz::writeBytes(path, bytes);
    std::string parseError;
    const auto recipe = StrikeRecipe::parse(bytes, path, parseError);

    const PlanetState before = now(g);
    bool returned = false;
    bool accepted = false;
    std::string error;
    g.inInput = [&] {
        Scene::safeCall(g.history(), "Continue", [&] {
            accepted = continueFrom(g.history(), g.initializer(), path, error);
            returned = true;
        });
    };
    g.step();
    // A long recipe plays in slices of wall time, over as many frames as the machine needs.
    for (int frame = 0; frame < 100000 && g.history().loading(); ++frame) g.step();
    if (!returned) {
        const std::vector<std::string> lines = Log::lines();
        std::fprintf(stderr, "Continue threw: %s\n", lines.empty() ? "" : lines.back().c_str());
    }
    FUZZ_CHECK(returned);
    FUZZ_CHECK(!accepted || recipe.has_value());

    if (!accepted) {
        // The parser's reason, or one of the history's own about a recipe it cannot keep.
        if (!recipe) FUZZ_CHECK(error == parseError);
        FUZZ_CHECK(error.compare(0, path.size() + 1, path + ":") == 0);
        const PlanetState after = now(g);
        FUZZ_CHECK(samePlanet(after, before));
        FUZZ_CHECK(after.actions == before.actions && after.position == before.position);
    } else {
        const PlanetState played = now(g);
        FUZZ_CHECK(played.planet == recipe->planet && played.quality == recipe->quality);
        FUZZ_CHECK(played.actions == keptActions(*recipe));
        FUZZ_CHECK(played.position == played.actions);

        // Back to the fresh planet and forward again, to the byte.
        g.history().seek(0);
        g.step();
        const PlanetState start = now(g);
        FUZZ_CHECK(sameBytes(start.vertices, g.hole().originals()));
        FUZZ_CHECK(start.markers.empty());
        for (int32_t hits : start.hits) FUZZ_CHECK(hits == 0);
        g.history().seek(played.actions);
        g.step();
        FUZZ_CHECK(samePlanet(now(g), played));
    }

    // The player strikes on.
    const size_t actions = g.history().position();
    strike(g);
    g.step();
    FUZZ_CHECK(g.history().actions() == actions + 1);
    FUZZ_CHECK(g.history().position() == actions + 1);
    return 0;
}
