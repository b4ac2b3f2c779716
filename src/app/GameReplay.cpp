/*
 * Supplies the callbacks through which a replay script acts on a running game. Each holds a
 * reference to the engine and asks for its scene when called, so a scene change between two steps
 * is followed. The returned bool reports whether the action found its target.
 */
#include "app/GameReplay.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "assets/ToolList.h"
#include "platform/Engine.h"
#include "platform/ui/Ui.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

// Any text that is no tool's label goes to selectTool as it is, so its rules for names still
// apply.
std::string replayedToolName(const std::string& text) {
    // The four-iterator std::equal also compares lengths, so a mere prefix of a label does not
    // match. The casts matter because tolower is undefined for negative char values.
    const auto sameLetters = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) ==
                   std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const GameTool& tool : gameTools()) {
        if (sameLetters(text, tool.label)) return tool.name;
    }
    return text;
}

}  // namespace

ReplayTargets gameReplayTargets(Engine& engine) {
    ReplayTargets targets;
    targets.selectTool = [&engine](const std::string& name) {
        EffectsController* tools = engine.scene().findObjectOfType<EffectsController>();
        if (tools) tools->selectTool(replayedToolName(name));
        // False only when the scene has no controller; what selectTool made of the name is not
        // reported.
        return tools != nullptr;
    };
    targets.pressButton = [&engine](const std::string& name) {
        return Ui::pressButton(engine.scene(), name);
    };
    return targets;
}

}  // namespace orbiclast
