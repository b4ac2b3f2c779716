#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class EffectsController;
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
// first ten too. The selected tool's button is highlighted.
class ToolBar : public Component {
public:
    static constexpr int kToolCount = 10;

    Ref<EffectsController> tools;
    std::array<Ref<Image>, kToolCount> backgrounds;

    void update() override;
    void select(int tool);

private:
    int highlighted_ = -1;
};

// Builds the canvas: tool bar, previous / reload / next, scene mode.
void buildGameUi(Scene& scene, const GameAssets& assets, const GameUiRefs& refs);

}  // namespace orbiclast
