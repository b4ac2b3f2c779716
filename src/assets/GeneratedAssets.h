#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/PlanetTextures.h"
#include "assets/Sprites.h"
#include "assets/ToolIcons.h"
#include "platform/ImageData.h"

namespace orbiclast {

// What the asset generator makes and how.
struct AssetSettings {
    int planetWidth = 1024;  // the thirteen planet textures and Earth's ocean mask
    int planetHeight = 512;
    int cloudWidth = 1024;
    int cloudHeight = 512;
    int ringWidth = 1024;
    int markerSize = 128;
    int iconSize = 96;
    uint32_t seed = PlanetTextures::kDefaultSeed;
    unsigned workers = 4;  // worker threads; 0 means one per hardware thread
    bool useCache = true;
    std::string cacheFolder;  // empty: AssetCache::defaultFolder()
    std::string outlinePath;  // empty: CountryOutlines::defaultPath()
};

// Every generated image, ready for upload. Arrays are indexed by planet id, MarkerSprite and
// tool number respectively.
struct GeneratedAssets {
    std::array<ImageData, PlanetTextures::kCount> planetTextures;
    ImageData earthOceanMask;
    // Earth's city lights and country ids (EarthNight); empty without the country data.
    ImageData earthNightLights;
    ImageData earthCountryIds;
    ImageData ring;
    ImageData clouds;
    std::array<ImageData, Sprites::kMarkerCount> markers;
    std::vector<ImageData> toolIcons =
        std::vector<ImageData>(static_cast<size_t>(ToolIcons::kCount));  // by tool number

    const ImageData& marker(MarkerSprite kind) const { return markers[static_cast<size_t>(kind)]; }
};

}  // namespace orbiclast
