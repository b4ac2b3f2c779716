#include "content/ToolList.h"

#include "platform/Assert.h"

namespace orbiclast {

const std::array<GameTool, EffectsController::kToolCount>& gameTools() {
    static const std::array<GameTool, EffectsController::kToolCount> list = [] {
        const std::array<GameTool, EffectsController::kToolCount> tools{{
            waterTool(),
            oxygenTool(),
            rocketTool(),
            laserTool(),
            iceLaserTool(),
            repairTool(),
            bombTool(),
            allienShipTool(),
            skullTool(),
            waterLaserTool(),
        }};
        for (size_t i = 0; i < tools.size(); ++i) {
            ORB_ASSERT(static_cast<size_t>(tools[i].type) == i,
                       "the tool list is in ToolType order");
        }
        return tools;
    }();
    return list;
}

}  // namespace orbiclast
