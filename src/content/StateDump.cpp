#include "content/StateDump.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "audio/SoundEffects.h"
#include "content/MenuStateDump.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Json.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "state/SInitializer.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

nlohmann::json vec(const glm::vec3& v) { return nlohmann::json::array({v.x, v.y, v.z}); }

}  // namespace

std::string dumpGameState(const Scene& scene) {
    const GameInstance& game = GameInstance::getInstance();
    nlohmann::ordered_json out;
    const int index = game.selectedPlanet ? game.selectedPlanet->index : -1;
    out["planet"] = {{"index", index},
                     {"name", index >= 0 && index < 13
                                  ? std::string(GameInstance::planetNames[static_cast<size_t>(index)])
                                  : std::string()}};
    out["quality"] = game.quality;
    out["isSkull"] = game.isSkull;
    const SInitializer* initializer = scene.findObjectOfType<SInitializer>(true);
    out["amountOfReloads"] = initializer ? initializer->amountOfReloads : 0;
    const EffectsController* tools = scene.findObjectOfType<EffectsController>(true);
    out["selectedTool"] = tools ? EffectsController::toolName(tools->selectedTool) : std::string();

    nlohmann::json markers = nlohmann::json::array();
    if (const GameObject* parent = scene.findWithTag("DamagePrefabParent")) {
        for (const Transform* child : parent->transform().children()) {
            if (child->gameObject().isDestroyed()) continue;
            markers.push_back({{"name", child->gameObject().name()}, {"position", vec(child->position())}});
        }
    }
    out["markers"] = markers;

    nlohmann::json mesh = nlohmann::json::object();
    if (const MakeHole* hole = scene.findObjectOfType<MakeHole>(true)) {
        const auto& vertices = hole->workingVertices();
        const auto& originals = hole->originals();
        float largest = 0.0f;
        for (size_t i = 0; i < vertices.size() && i < originals.size(); ++i) {
            largest = std::max(largest, glm::distance(vertices[i], originals[i]));
        }
        const auto& colors = hole->workingColors();
        const auto green = std::count_if(colors.begin(), colors.end(), [](const glm::vec4& c) {
            return c.y > 0.5f && c.x < 0.5f;
        });
        mesh = {{"vertices", vertices.size()}, {"maxDisplacement", largest}, {"greenVertices", green}};
    }
    out["mesh"] = mesh;

    nlohmann::json camera = nlohmann::json::object();
    if (const Camera* main = Camera::main(scene)) {
        const Transform& t = main->transform();
        camera["position"] = vec(t.position());
        camera["eulerAngles"] = vec(t.eulerAngles());
        if (const Transform* pivot = t.parent()) camera["pivotEulerAngles"] = vec(pivot->eulerAngles());
    }
    out["camera"] = camera;

    nlohmann::json audio = nlohmann::json::array();
    if (const SoundEffects* effects = SoundEffects::Instance()) {
        for (const SoundEffects::Operation& op : effects->recentOperations()) {
            audio.push_back({{"frame", op.frame},
                             {"operation", op.name},
                             {"clip", op.clip >= 0 ? nlohmann::json(op.clip) : nlohmann::json()},
                             {"source", op.source},
                             {"volumeScale", op.volumeScale},
                             {"started", op.started}});
        }
    }
    out["audio"] = audio;
    out["menu"] = dumpMenuState(scene);
    out["ads"] = dumpAdsState(scene);
    return Json::dump(out);
}

}  // namespace orbiclast
