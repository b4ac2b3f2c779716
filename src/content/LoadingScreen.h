#pragma once

#include <functional>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class RectTransform;
class Scene;
class Text;

// Fills a bar with the progress of first-start asset generation.
class LoadingBar : public Component {
public:
    std::function<float()> progress;
    Ref<RectTransform> fill;
    Ref<Text> caption;
    float fullWidth = 600.0f;

    void update() override;
};

// A canvas with the game's name and a progress bar, shown while assets are made or read.
void buildLoadingScreen(Scene& scene, std::function<float()> progress);

}  // namespace orbiclast
