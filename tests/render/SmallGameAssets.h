#pragma once

#include <memory>

#include "assets/AssetLoader.h"
#include "assets/GameAssets.h"

namespace orbiclast::test {

// The game's assets at test size (small planet and cloud maps, no cache, silent sounds), made
// once per test program: enough for the real game scene in a window.
inline const GameAssets& smallGameAssets() {
    static const std::shared_ptr<GameAssets> shared = [] {
        AssetSettings settings;
        settings.planetWidth = 512;
        settings.planetHeight = 256;
        settings.cloudWidth = 64;
        settings.cloudHeight = 32;
        settings.useCache = false;
        return GameAssets::from(AssetLoader::generate(settings), GameAssets::quietSounds());
    }();
    return *shared;
}

}  // namespace orbiclast::test
