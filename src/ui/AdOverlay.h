#pragma once

#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class Button;
class Canvas;
class GameObject;
class Panel;
class RawImage;
class Scene;
class Text;
class Texture;
struct GameAssets;

// Moves the advertising service on each frame (its results reach the game here, on the main
// thread) and draws the advertisement it shows as a full-screen overlay marked as one: a card
// (a Panel) with a planet picture and a line about the game, for a rewarded video the planet it
// unlocks (in the picture too), a countdown, Skip when the service offers it and "Close ad" at
// the end. While it shows it owns all input: its canvas is modal and the game
// side of the input reads nothing.
class AdOverlay : public Component {
public:
    Ref<Canvas> canvas;
    Ref<GameObject> root;
    Ref<RawImage> picture;
    Ref<Panel> card;
    Ref<Text> header, line, unlocks, countdown;
    Ref<Button> skip, closeAd;
    std::vector<std::shared_ptr<Texture>> pictures;

    void update() override;
    void onDestroy() override;

private:
    void setShowing(bool showing);
    bool showing_ = false;
    int shown_ = 0;
};

// The overlay's canvas (hidden) and its component on `systems`.
AdOverlay* buildAdOverlay(Scene& scene, const GameAssets& assets, GameObject* systems);

}  // namespace orbiclast
