/*
 * Gives the planet its tool controller and fills the controller's fields with scene objects, slots
 * and templates made from the assets.
 */
#include "scenes/GameTools.h"

#include "assets/ToolList.h"
#include "assets/tools/ToolKit.h"
#include "platform/GameObject.h"
#include "tools/EffectsController.h"
#include "tools/WeaponMultiplier.h"

namespace orbiclast {

EffectsController* addGameTools(Scene& scene, const GameAssets& assets, const GameToolRefs& refs) {
    (void)scene;
    // The planet is dereferenced unchecked, while a missing satellite is just skipped.
    auto* tools = refs.planet->addComponent<EffectsController>();
    tools->planetParent = refs.spawn;
    tools->damageMarkerParent = refs.markers;
    tools->smokeTemplate = ToolKit::smoke(assets);
    tools->damageMarkerTemplate = ToolKit::rocketMarker(assets);
    tools->tools = toolSlots();
    for (const GameTool& tool : gameTools()) {
        // Tools without a factory keep the template they had.
        if (tool.makeTemplate) tools->toolTemplate(tool.type) = tool.makeTemplate(assets);
    }
    if (refs.satellite) refs.satellite->addComponent<WeaponMultiplier>();
    return tools;
}

}  // namespace orbiclast
