#include "content/ToolList.h"

#include "content/ToolIcons.h"
#include "content/ToolTemplates.h"

namespace orbiclast {

const std::array<GameTool, EffectsController::kToolCount>& gameTools() {
    using T = EffectsController::ToolType;
    namespace I = ToolIconPainters;
    namespace M = ToolTemplates;
    static const std::array<GameTool, EffectsController::kToolCount> list{{
        {T::WATER, "Water", I::water, nullptr},
        {T::OXYGEN, "Oxygen", I::oxygen, nullptr},
        {T::ROCKET, "Rocket", I::rocket, M::missile},
        {T::LASER, "Laser", I::laser, M::laser},
        {T::ICE_LASER, "Ice Laser", I::iceLaser, M::iceLaser},
        {T::REPAIR, "Repair", I::repair, M::repair},
        {T::BOMB, "Bomb", I::bomb, M::bomb},
        {T::ALLIEN_SHIP, "Alien Ship", I::allienShip, M::allienShip},
        {T::SKULL, "Skull", I::skull, M::skull},
        {T::WATER_LASER, "Water Laser", I::waterLaser, M::waterLaser},
    }};
    return list;
}

}  // namespace orbiclast
