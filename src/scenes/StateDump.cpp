/*
 * Gathers the state of a scene and of the running game into one JSON string. dumpGameState reads
 * components found in the scene, the GameInstance singleton and static records such as StrikeLog,
 * and writes them topic by topic into one object. That object is an ordered_json, so its keys
 * stand in the order the statements run; parts first built as plain json, such as the markers or
 * the mesh, have their keys sorted by name instead. Helpers for further topics receive the same
 * object and add to it. A component that isn't found leaves a default value, an empty container or
 * no key at all.
 */
#include "scenes/StateDump.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "audio/SoundEffects.h"
#include "camera/CameraShake.h"
#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "planet/DamagedGround.h"
#include "planet/SPlanetRenderer.h"
#include "planet/SatelliteLook.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/LineRenderer.h"
#include "platform/Scene.h"
#include "platform/sdl/FrameLimiter.h"
#include "scenes/AttackerDump.h"
#include "scenes/MenuStateDump.h"
#include "scenes/ProcgenScenes.h"
#include "scenes/UiState.h"
#include "session/SInitializer.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/StrikeLog.h"
#include "state/planets/PlanetList.h"
#include "tools/Beam.h"
#include "tools/Bomb.h"
#include "tools/EffectsController.h"
#include "tools/Missile.h"
#include "ui/HistoryUi.h"

namespace orbiclast {
namespace {

nlohmann::json vec(const glm::vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

}  // namespace

std::string dumpGameState(const Scene& scene) {
    const GameInstance& game = GameInstance::getInstance();
    nlohmann::ordered_json out;
    // With no planet selected the index is -1, and an index without a descriptor gives an empty
    // name.
    const int index = game.selectedPlanet ? game.selectedPlanet->index : -1;
    const PlanetDescriptor* shown = PlanetList::find(index);
    out["planet"] = {{"index", index}, {"name", shown ? shown->name : ""}};
    out["quality"] = game.quality;
    const GameObject* clouds = scene.find("Clouds", true);
    // "hidden" needs a clouds object whose own active flag is off; an inactive parent doesn't
    // count. When there is no such object, the look that belongs to the planet index is reported.
    out["clouds"] =
        clouds && !clouds->activeSelf() ? "hidden" : SPlanetRenderer::cloudLook(index).name;
    // The key is left out when the scene has no damaged ground, so a reader has to test for it.
    // The satellite below is treated the same way.
    if (const DamagedGround* ground = scene.findObjectOfType<DamagedGround>(true)) {
        out["damagedGround"] = {{"mode", ground->mode()}, {"triangles", ground->triangles()}};
    }
    if (const SatelliteLook* satellite = scene.findObjectOfType<SatelliteLook>(true)) {
        const GameObject& object = satellite->gameObject();
        out["satellite"] = {{"name", object.name()},
                            {"look", satellite->look()},
                            {"active", object.activeInHierarchy()},
                            {"position", vec(object.transform().position())}};
    }
    out["isSkull"] = game.isSkull;
    const SInitializer* initializer = scene.findObjectOfType<SInitializer>(true);
    // 0 stands both for no reloads and for a scene without an initializer.
    out["amountOfReloads"] = initializer ? initializer->amountOfReloads : 0;
    const EffectsController* tools = scene.findObjectOfType<EffectsController>(true);
    out["selectedTool"] = tools ? tools->toolName(tools->selectedTool) : std::string();
    // Projectiles still in play, and the missile impacts so far.
    out["projectiles"] = {{"missiles", scene.findObjectsOfType<Missile>().size()},
                          {"bombs", scene.findObjectsOfType<Bomb>().size()},
                          {"missileImpacts", tools ? tools->missileImpacts() : 0}};

    nlohmann::json markers = nlohmann::json::array();
    if (const GameObject* parent = scene.findWithTag("DamagePrefabParent")) {
        for (const Transform* child : parent->transform().children()) {
            // A destroyed marker can still be in its parent's child list, so it is skipped here to
            // keep it out of the dump.
            if (child->gameObject().isDestroyed()) continue;
            const std::string& name = child->gameObject().name();
            markers.push_back({{"name", name},
                               {"kind", std::string(DamageMarkers::kindOf(name))},
                               {"position", vec(child->position())}});
        }
    }
    out["markers"] = markers;

    nlohmann::json beams = nlohmann::json::array();
    for (const Beam* beam : scene.findObjectsOfType<Beam>()) {
        if (beam->isDestroyed()) continue;
        nlohmann::json line = nlohmann::json::array();
        // A beam without a line renderer is still listed, with an empty line.
        if (const LineRenderer* lr = beam->line()) {
            for (const glm::vec3& p : lr->worldPositions()) line.push_back(vec(p));
        }
        beams.push_back({{"kind", std::string(beam->kind())}, {"line", line}});
    }
    out["beams"] = beams;
    // These two get the whole object rather than returning a value, so they choose their own keys,
    // which land between the beams and the mesh.
    addAttackerState(scene, out);
    addShareState(scene, out);

    nlohmann::json mesh = nlohmann::json::object();
    if (const MakeHole* hole = scene.findObjectOfType<MakeHole>(true)) {
        const auto& vertices = hole->workingVertices();
        const auto& originals = hole->originals();
        float largest = 0.0f;
        // The largest distance any vertex has moved from its original place. With moves of 0.02
        // and 0.1 the result is 0.1. Stopping at the shorter array keeps both indices in range if
        // the sizes differ.
        for (size_t i = 0; i < vertices.size() && i < originals.size(); ++i) {
            largest = std::max(largest, glm::distance(vertices[i], originals[i]));
        }
        const auto& colors = hole->workingColors();
        // Counts a vertex as green when its green channel is above 0.5 and its red below 0.5, both
        // strictly; blue and alpha play no part. (0.2, 0.8, 0.1) counts, (0.6, 0.8, 0.1) doesn't.
        const auto green = std::count_if(colors.begin(), colors.end(), [](const glm::vec4& c) {
            return c.y > 0.5f && c.x < 0.5f;
        });
        mesh = {{"vertices", vertices.size()},
                {"maxDisplacement", largest},
                {"greenVertices", green},
                {"surfaceRadius", hole->surfaceRadius()}};
    }
    out["mesh"] = mesh;

    nlohmann::json camera = nlohmann::json::object();
    if (const Camera* main = Camera::main(scene)) {
        const Transform& t = main->transform();
        camera["position"] = vec(t.position());
        camera["eulerAngles"] = vec(t.eulerAngles());
        // The pivot is simply the camera's parent; a camera without one has no pivot key.
        if (const Transform* pivot = t.parent())
            camera["pivotEulerAngles"] = vec(pivot->eulerAngles());
        const auto* shake = main->gameObject().getComponent<CameraShake>();
        // False as well when the camera carries no shake component.
        camera["shaking"] = shake && shake->active();
    }
    out["camera"] = camera;

    nlohmann::json audio = nlohmann::json::array();
    if (const SoundEffects* effects = SoundEffects::Instance()) {
        for (const SoundEffects::Operation& op : effects->recentOperations()) {
            // A negative clip index is written as null, so it can't be mistaken for a place in the
            // clip table.
            audio.push_back({{"frame", op.frame},
                             {"operation", op.name},
                             {"clip", op.clip >= 0 ? nlohmann::json(op.clip) : nlohmann::json()},
                             {"source", op.source},
                             {"volumeScale", op.volumeScale},
                             {"started", op.started}});
        }
    }
    out["audio"] = audio;
    nlohmann::json countries = nlohmann::json::array();
    nlohmann::json board = nlohmann::json::array();
    nlohmann::json map = nlohmann::json::object();
    if (const CountryFinder* finder = scene.findObjectOfType<CountryFinder>(true)) {
        // Board order: the rows as drawn, worst first.
        for (const CountryFinder::BoardRow& row : finder->boardRows()) {
            board.push_back({{"name", row.name},
                             {"deadText", row.deadText},
                             {"y", row.y},
                             {"barWidth", row.barWidth}});
            // Joins the row to its country by name, which puts the countries array in board order
            // too. A country that isn't on the board is left out, and a row without a match adds
            // to the board alone, so the two arrays can differ in length.
            for (const auto& c : game.countries) {
                if (c && c->name == row.name) {
                    countries.push_back({{"name", c->name},
                                         {"hit", c->hit},
                                         {"population", c->population},
                                         {"dead", c->getDead()}});
                    // One entry per row: the first country of that name wins.
                    break;
                }
            }
        }
        // The country count here is the size of the game's whole list, empty slots included, not
        // the number of rows on the board.
        map = {{"visible", finder->mapVisible()},
               {"countries", game.countries.size()},
               {"dots", finder->lastDots()}};
    }
    out["countries"] = countries;
    out["board"] = board;
    out["map"] = map;
    nlohmann::json hits = nlohmann::json::array();
    // The log is static, not part of the scene, so these entries don't depend on which scene is
    // passed in.
    for (const StrikeLog::Entry& e : StrikeLog::recent()) {
        hits.push_back({{"tool", e.tool},
                        {"uv", nlohmann::json::array({e.uv.x, e.uv.y})},
                        {"triangle", e.triangle},
                        {"point", vec(e.point)}});
    }
    out["lastHits"] = hits;
    if (const StrikeHistory* history = scene.findObjectOfType<StrikeHistory>(true)) {
        out["history"] = {{"actions", history->actions()},
                          {"position", history->position()},
                          {"checkpoints", history->checkpoints()},
                          {"loading", history->loading()},
                          {"notice", historyNotice(scene)}};
        const HistoryPanelState panel = historyPanelState(scene);
        // Added to the history object made just above, so the panel appears only together with a
        // StrikeHistory.
        out["history"]["panel"] = {
            {"open", panel.open}, {"playing", panel.playing}, {"slider", panel.slider}};
    }
    // Adds something only while a lab scene is running; in other scenes the object passes through
    // unchanged.
    addProcgenState(scene, out);
    out["menu"] = dumpMenuState(scene);
    out["ads"] = dumpAdsState(scene);
    addUiState(scene, out);
    const FrameLimiter::Status& limiter = FrameLimiter::status();
    out["frameLimiter"] = {
        {"active", limiter.active}, {"rateHz", limiter.rateHz}, {"reason", limiter.reason}};
    return Json::dump(out);
}

}  // namespace orbiclast
