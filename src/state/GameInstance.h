#pragma once

#include <string>

namespace orbiclast {

// The game-state singleton: created on the first `getInstance()` and never reset, so a
// reference obtained once stays valid until exit. Main thread only.
class GameInstance {
public:
    static GameInstance& getInstance();

    GameInstance();
    GameInstance(const GameInstance&) = delete;
    GameInstance& operator=(const GameInstance&) = delete;

    // "high" or "low", compared case-sensitively.
    std::string quality;
};

}  // namespace orbiclast
