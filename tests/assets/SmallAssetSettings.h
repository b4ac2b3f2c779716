#pragma once

#include <string>

#include "assets/AssetLoader.h"

namespace orbiclast::test {

// Asset settings small enough for a test to make every asset in well under a second; the cache
// is used only when a folder is given.
inline AssetSettings smallAssetSettings(unsigned workers, const std::string& cacheFolder = "") {
    AssetSettings s;
    s.planetWidth = s.cloudWidth = 64;
    s.planetHeight = s.cloudHeight = 32;
    s.ringWidth = 64;
    s.markerSize = 24;
    s.iconSize = 24;
    s.workers = workers;
    s.useCache = !cacheFolder.empty();
    s.cacheFolder = cacheFolder;
    return s;
}

}  // namespace orbiclast::test
