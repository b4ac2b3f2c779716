#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class EffectsController;
class GameObject;
class Image;
class Text;
class MenuController;
class SInitializer;
class Scene;
struct GameAssets;

struct GameUiRefs {
    EffectsController* tools = nullptr;
    SInitializer* initializer = nullptr;
    MenuController* menu = nullptr;
};

// The tool bar: one button per entry of the tool list, in its order (icon and label; the
// button's object name is the label), that selects the tool by its name; each tool's key selects
// it too, shown as a badge on its button while the player uses a mouse or keyboard. The
// selected tool's button is highlighted.
class ToolBar : public Component {
public:
    Ref<EffectsController> tools;
    std::vector<Ref<Image>> backgrounds;  // by tool number
    std::vector<Ref<GameObject>> badges;  // by tool number; null for a tool without a key
    // A short line above the bar, shown for a while when a tool that changes nothing (Water,
    // Oxygen) is used on the game, so the press is seen to have been taken.
    Ref<GameObject> hint;
    Ref<Text> hintText;

    void update() override;
    // Selects the tool of that number; other numbers do nothing.
    void select(int tool);

private:
    int highlighted_ = -1;
    bool touchInput_ = false;
    bool badgesHidden_ = false;
    glm::vec2 lastMouse_{-1.0f};
    bool seenMouse_ = false;
    bool pointerUsed_ = false;  // a key, a mouse move or a touch since the start
    float hintUntil_ = -1.0f;   // game time
};

// Lights the Scene Mode button while the scene mode (its background sphere) is on.
class SceneModeButton : public Component {
public:
    Ref<Image> background;
    Ref<GameObject> sphere;

    void update() override;

private:
    bool shownOn_ = false;
};

// Builds the canvas: tool bar, previous / reload / next, scene mode.
void buildGameUi(Scene& scene, const GameAssets& assets, const GameUiRefs& refs);

}  // namespace orbiclast
