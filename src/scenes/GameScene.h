#pragma once

#include <string>

namespace orbiclast {

class Scene;
struct GameAssets;
class GameObject;

// The names scenes are registered under.
inline constexpr const char* kGameSceneName = "game";

// Registers every scene the game can load by name (Scene::load / --scene). The game scene
// keeps its strike history at `historyPath` (empty: nowhere).
void registerScenes(const std::string& historyPath = {});

// Builds the game scene into `scene` with `assets`: world, camera pivot and main camera, the
// planet "SPlanet" (tag "hole_maker") under its quality parent with ring and clouds, the
// damage-marker parent and its camera, the background sphere, the satellite, sound objects,
// the systems (initializer, menu, ads) and the UI; the strike history is saved at
// `historyPath` (empty: nowhere).
void buildGameScene(Scene& scene, const GameAssets& assets, const std::string& historyPath = {});

}  // namespace orbiclast
