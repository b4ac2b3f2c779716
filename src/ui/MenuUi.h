#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class Canvas;
class GameObject;
class MenuController;
class RewardedVideoAds;
class SInitializer;
class Scene;
class Text;
struct GameAssets;

// Keeps a menu canvas's scale: a constant factor from the screen's shorter side and the
// player's UI scale, never so small that controls drop under 48 pixels or labels under 13,
// nor so large that the tallest panel leaves the screen.
class MenuCanvasScaler : public Component {
public:
    Ref<Canvas> canvas;
    void update() override;
    static float scaleFor(int width, int height, int uiScalePercent);
};

// The menu's scene controls: one panel open at a time (each a Panel: Close and Escape shut
// it), the planets panel follows the sub-menu and the sub-menu its row in that panel, the
// planet name follows the planet.
class MenuPanels : public Component {
public:
    Ref<MenuController> menu;
    Ref<GameObject> subMenuFrame;  // the planets panel
    Ref<GameObject> subMenu;
    Ref<GameObject> gridRow;
    Ref<Text> planetName;
    Ref<GameObject> confirmReset;

    void update() override;
    void lateUpdate() override;
    void openPlanets();
    void openRoadmap();
    void openSettings();
    void closeAll();

private:
    void followGrid();
};

// Builds the menu canvas (Planets, Roadmap and Settings buttons, the planet name, the planet
// sub-menu, the roadmap and settings panels) and sets the menu's scene fields.
void buildMenuUi(Scene& scene, const GameAssets& assets, MenuController& menu,
                 SInitializer& initializer, RewardedVideoAds& rewarded);

// The settings panel under `canvas`, hidden; returns it. `panels` gets its confirmation box.
// Adds a row of two buttons at the bottom of the settings panel (`left` and `right` are moved
// into it); the panel grows by one row.
void addSettingsRow(GameObject& settingsPanel, GameObject& left, GameObject& right);
// The same with one button across the row.
void addSettingsRow(GameObject& settingsPanel, GameObject& wide);

GameObject* buildSettingsPanel(Scene& scene, GameObject* canvas, MenuController& menu,
                               SInitializer& initializer, MenuPanels& panels);

}  // namespace orbiclast
