/*
 * Describes the green beam as one GameTool entry with an icon and a template builder. It sets no
 * marker and no trail values of its own, so the builder needs nothing from the assets.
 */
#include <cmath>

#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "assets/SpriteCanvas.h"
#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "platform/GameObject.h"
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "tools/Repair.h"

namespace orbiclast {
namespace {

using namespace ToolKit;
using glm::vec2;
using glm::vec4;

// REPAIR: a green cross
void paintIcon(SpriteCanvas& c) {
    // The two bars are united before filling, so the outline follows the edge of the whole cross
    // and doesn't cut across its middle.
    c.fillOutlined(
        [](vec2 p) {
            return sdf::unite(sdf::box(p, vec2(0.5f), vec2(0.12f, 0.34f), 0.0f, 0.04f),
                              sdf::box(p, vec2(0.5f), vec2(0.34f, 0.12f), 0.0f, 0.04f));
        },
        rgba(60, 200, 90));
    // Moved 0.04 left and up from the centre and painted last, so it reads as light on the upright
    // bar.
    c.fill([](vec2 p) { return sdf::box(p, vec2(0.46f, 0.54f), vec2(0.03f, 0.22f), 0.0f, 0.02f); },
           rgba(200, 255, 210, 0.7f));
}

TemplateRef buildTemplate(const GameAssets&) {
    const BeamLook look{{0.25f, 1.0f, 0.4f, 1.0f}, {0.7f, 1.0f, 0.6f, 1.0f}, 0.08f, 70.0f, 0.1f};
    return beamTemplate("Repair", look, [](GameObject& root) {
        return static_cast<Beam*>(root.addComponent<Repair>());
    });
}

}  // namespace

const GameTool& repairTool() {
    static const GameTool tool{
        .type = EffectsController::ToolType::REPAIR,
        .name = "REPAIR",
        .label = "Repair",
        .key = Key::Num6,
        .press = EffectsController::PressKind::Beam,
        .paintIcon = paintIcon,
        .makeTemplate = buildTemplate,
    };
    return tool;
}

}  // namespace orbiclast
