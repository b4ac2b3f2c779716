#include "state/GameInstance.h"

namespace orbiclast {

GameInstance& GameInstance::getInstance() {
    static GameInstance instance;
    return instance;
}

GameInstance::GameInstance() : quality("high") {}

}  // namespace orbiclast
