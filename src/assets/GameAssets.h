#pragma once

#include <array>
#include <memory>
#include <vector>

#include "assets/AssetLoader.h"
#include "assets/GeneratedAssets.h"
#include "assets/SoundLibrary.h"
#include "platform/Mesh.h"
#include "platform/Texture.h"

namespace orbiclast {

// Everything the game scene is dressed with, uploaded-ready: planet textures, sprites, icons,
// both planet meshes and the sounds. Made once at start and shared by every scene load.
struct GameAssets {
    std::array<std::shared_ptr<Texture2D>, PlanetTextures::kCount> planetTextures;
    std::shared_ptr<Texture2D> earthOceanMask;
    // Null when the country data was missing: Earth then has no night lights. The planet
    // shader reads the light from the alpha of Earth's texture, where packNightLights puts it.
    std::shared_ptr<Texture2D> earthNightLights;
    std::shared_ptr<Texture2D> earthCountryIds;
    std::shared_ptr<Texture2D> ring;
    std::shared_ptr<Texture2D> clouds;
    std::array<std::shared_ptr<Texture2D>, Sprites::kMarkerCount> markers;
    // By tool number, one per entry of the tool list.
    std::vector<std::shared_ptr<Texture2D>> toolIcons =
        std::vector<std::shared_ptr<Texture2D>>(static_cast<size_t>(ToolIcons::kCount));
    // A small globe per planet for the planet menu's buttons.
    std::array<std::shared_ptr<Texture2D>, PlanetTextures::kCount> menuPictures;
    MeshRef lowQualityMesh;
    MeshRef highQualityMesh;
    SoundSet sounds;

    std::shared_ptr<Texture2D> marker(MarkerSprite kind) const {
        return markers[static_cast<size_t>(kind)];
    }

    // Earth's city light (red of `night`, any size) into the alpha of Earth's texture,
    // resampled bilinearly; the texture is left as it was when either is empty.
    static void packNightLights(ImageData& earth, const ImageData& night);
    static std::shared_ptr<GameAssets> from(GeneratedAssets generated, SoundSet sounds);
    // The planet's two meshes (PlanetMesh::build), which a worker may make beforehand.
    struct PlanetMeshes {
        MeshRef low, high;
        static PlanetMeshes build();
    };
    // What a window start's first frame needs (AssetLoader::take()): the planets still being
    // made and every menu picture get placeholder textures, which deliverPlanet() fills in
    // place, so whatever holds them shows the real picture from then on. Meshes not given are
    // built here.
    static std::shared_ptr<GameAssets> fromFirstFrame(GeneratedAssets generated, SoundSet sounds,
                                                      PlanetMeshes meshes = {});
    // Main thread only: the renderer uploads the new pixels the next time it draws them.
    void deliverPlanet(int id, AssetLoader::Planet planet);
    // Generates (or reads from the cache) everything at once; `progress` goes 0..1.
    static std::shared_ptr<GameAssets> load(const AssetSettings& settings,
                                            const AssetLoader::Progress& progress = {});
    // Small textures and quiet half-second clips instead of synthesis: for tests.
    static std::shared_ptr<GameAssets> loadSmall();
    // Silent half-second clips in every slot, with real lengths so sound timing still works.
    static SoundSet quietSounds();
};

// The assets the registered scenes use. The app sets them once before the first load.
class GameContent {
public:
    static void setAssets(std::shared_ptr<const GameAssets> assets);
    static const std::shared_ptr<const GameAssets>& assets();
};

}  // namespace orbiclast
