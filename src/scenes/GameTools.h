#pragma once

namespace orbiclast {

class EffectsController;
class GameObject;
class Scene;
struct GameAssets;

struct GameToolRefs {
    GameObject* planet = nullptr;     // "SPlanet": the controller sits where missiles touch
    GameObject* spawn = nullptr;      // the controller's planetParent (spawn place)
    GameObject* markers = nullptr;    // the damage-marker parent
    GameObject* satellite = nullptr;  // the "multiplier" target
};

// Puts the tool controller on the planet with every tool's template (missile, bomb, smoke,
// damage marker, beams, ship, skull) and makes the satellite a weapon target.
EffectsController* addGameTools(Scene& scene, const GameAssets& assets, const GameToolRefs& refs);

}  // namespace orbiclast
