#pragma once

#include <string>

namespace orbiclast {

class Scene;
struct GameAssets;
class GameObject;

// The names scenes are registered under.
inline constexpr const char* kGameSceneName = "game";

// Registers every scene the game can load by name (Scene::load / --scene).
void registerScenes();

// Builds the game scene into `scene` with `assets`: world, camera pivot and main camera, the
// planet "SPlanet" (tag "hole_maker") under its quality parent with ring and clouds, the
// damage-marker parent and its camera, the background sphere, the satellite, sound objects,
// the systems (initializer, menu, ads) and the UI.
void buildGameScene(Scene& scene, const GameAssets& assets);

}  // namespace orbiclast
