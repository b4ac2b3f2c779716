#include "assets/ToolList.h"

#include "platform/Assert.h"

// The tool list: one line per tool, in tool bar order, naming the function its file in
// assets/tools defines. A tool's number is its line's place; a new tool's line goes last.
#define ORBICLAST_TOOLS(TOOL) \
    TOOL(waterTool)           \
    TOOL(oxygenTool)          \
    TOOL(rocketTool)          \
    TOOL(laserTool)           \
    TOOL(iceLaserTool)        \
    TOOL(repairTool)          \
    TOOL(bombTool)            \
    TOOL(allienShipTool)      \
    TOOL(skullTool)           \
    TOOL(waterLaserTool)      \
    /* end of the list */

namespace orbiclast {

#define ORBICLAST_DECLARE_TOOL(tool) const GameTool& tool();
ORBICLAST_TOOLS(ORBICLAST_DECLARE_TOOL)
#undef ORBICLAST_DECLARE_TOOL

const std::vector<GameTool>& gameTools() {
#define ORBICLAST_LIST_TOOL(tool) tool(),
    static const std::vector<GameTool> list{ORBICLAST_TOOLS(ORBICLAST_LIST_TOOL)};
#undef ORBICLAST_LIST_TOOL
    static const bool checked = [] {
        for (size_t i = 0; i < list.size(); ++i) {
            ORB_ASSERT(static_cast<size_t>(list[i].type) == i, "a tool's number is its place");
            for (size_t j = 0; j < i; ++j) {
                ORB_ASSERT(std::string_view(list[i].name) != list[j].name,
                           "tool names are distinct");
                ORB_ASSERT(list[i].key == Key::Unknown || list[i].key != list[j].key,
                           "tool keys are distinct");
            }
        }
        return true;
    }();
    (void)checked;
    return list;
}

std::vector<EffectsController::ToolSlot> toolSlots() {
    std::vector<EffectsController::ToolSlot> slots;
    for (const GameTool& tool : gameTools()) slots.push_back({tool.name, tool.press, nullptr});
    return slots;
}

}  // namespace orbiclast
