#pragma once

#include <functional>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class GameObject;
class RectTransform;
class Scene;
class Text;

// Fills a bar with a progress (0..1) and shows it as "<label> N%".
class LoadingBar : public Component {
public:
    std::function<float()> progress;
    std::string label = "Making planets...";
    Ref<RectTransform> fill;
    Ref<Text> caption;
    float fullWidth = 600.0f;

    void update() override;
};

// A canvas ("LoadingCanvas") with the game's name and a progress bar, shown while assets are
// made or read, or strikes are played; returns the canvas's object.
GameObject* buildLoadingScreen(Scene& scene, std::function<float()> progress,
                               std::string label = "Making planets...");

}  // namespace orbiclast
