#pragma once

#include <array>
#include <functional>
#include <glm/vec2.hpp>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class EffectsController;
class GameObject;
class Image;
class MenuController;
class SInitializer;
class Scene;
struct GameAssets;

struct GameUiRefs {
    EffectsController* tools = nullptr;
    SInitializer* initializer = nullptr;
    MenuController* menu = nullptr;
};

// The tool bar: one button per entry of the tool list (icon and label; the button's object
// name is the label) that selects the tool by its ToolType name; the keys 1-9 and 0 select the
// first ten too, shown as a badge on each tool while the player uses a mouse or keyboard. The
// selected tool's button is highlighted.
class ToolBar : public Component {
public:
    static constexpr int kToolCount = 10;

    Ref<EffectsController> tools;
    std::array<Ref<Image>, kToolCount> backgrounds;
    std::array<Ref<GameObject>, kToolCount> badges;

    void update() override;
    void select(int tool);

private:
    int highlighted_ = -1;
    bool touchInput_ = false;
    bool badgesHidden_ = false;
    glm::vec2 lastMouse_{-1.0f};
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
