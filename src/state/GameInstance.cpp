#include "state/GameInstance.h"

namespace orbiclast {

GameInstance& GameInstance::getInstance() {
    // Deliberately never deleted: components that outlive static destruction (single instances
    // torn down at exit) may still reach the state.
    static GameInstance* instance = new GameInstance();
    return *instance;
}

GameInstance::GameInstance() {
    quality = "high";
    selectedPlanet = std::make_shared<Planet>(0);
    selectedPlanet->index = kEarthIndex;
}

bool GameInstance::isEarth() const {
    return selectedPlanet != nullptr && selectedPlanet->index == kEarthIndex;
}

}  // namespace orbiclast
