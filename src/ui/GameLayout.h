#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class Camera;
class Canvas;
class GameObject;
class Scene;

// A box in canvas units, measured from the canvas's top-left corner with y growing downwards
// (the way a screen is read).
struct LayoutBox {
    glm::vec2 pos{0.0f};
    glm::vec2 size{0.0f};
    float right() const { return pos.x + size.x; }
    float bottom() const { return pos.y + size.y; }
};

// Where the game's controls go on a screen of any shape. Pure arithmetic, so it is checked
// without a window. The canvas scale keeps one canvas unit at least one pixel (touch targets of
// 48 units stay 48 px) and grows with the smaller screen side beyond 720 px; the top controls
// keep to one row, with those that do not fit behind "More" (its menu drops below it).
struct GameLayout {
    static constexpr float kControlHeight = 48.0f;
    static constexpr float kMargin = 8.0f;
    static constexpr float kGap = 8.0f;
    static constexpr float kBoardWidth = 470.0f;  // the casualty board's own width
    static constexpr float kBoardFont = 17.0f;    // its smallest text
    static constexpr float kMinFontPx = 13.0f;

    float scale = 1.0f;  // pixels per canvas unit
    glm::vec2 canvas{0.0f};
    static constexpr float kMoreWidth = 80.0f;

    std::vector<LayoutBox> top;    // by the order of topControls(); behind More: its menu place
    std::vector<bool> behindMore;  // by the order of topControls()
    LayoutBox more;                // the "More" button, when some controls are behind it
    int topRows = 1;
    LayoutBox toolBar;             // the strip the tool buttons sit in
    std::vector<LayoutBox> tools;  // relative to the canvas, like everything else
    int toolRows = 1;
    LayoutBox planetName;           // the planet's name, under the top rows at the left
    LayoutBox resume;               // "Continue", while offered: under the top rows in the middle
    LayoutBox board;                // the casualty board's place (before its own scale)
    float boardScale = 1.0f;        // the board is drawn at this scale of its own units
    float boardMaxHeight = 440.0f;  // in the board's own units
    // Narrower than kBoardNarrow canvas units, or without room beside the planet, the board
    // folds into its one-line total.
    bool boardFolds = false;
    static constexpr float kBoardNarrow = 600.0f;
    LayoutBox free;  // where the planet goes: clear of every control

    static GameLayout compute(glm::vec2 screenPx, float uiScale, int toolCount);
    // The free area in screen pixels, bottom-left origin (as cameras see the screen).
    glm::vec4 freePixels() const;
};

// Applies the layout to the game canvas whenever the screen size or the UI scale changes, and
// frames the main camera so the planet fits the free area: the vertical field of view is chosen
// for the rest distance (so zooming still zooms) and a lens shift centres the pivot in it.
class GameLayoutControl : public Component {
public:
    static constexpr float kRestDistance = 4.5f;  // camera depth the framing is made for
    static constexpr float kFramedRadius = 2.2f;  // planet and atmosphere, a little margin
    // With a ring the camera stands back this much farther (the ring reaches past the usual
    // camera place) and the framing also fits the ring's rim as the view sees it.
    static constexpr float kRingDistance = 10.0f;
    static constexpr float kRingMargin = 1.06f;  // room beside the rim

    float uiScale = 1.0f;  // read from the comfort settings at every late update
    Ref<Canvas> canvas;
    Ref<Camera> camera;
    Ref<GameObject> pivot;
    Ref<GameObject> ring;  // the planet's ring, active on a ringed planet

    void lateUpdate() override;
    void applyNow();
    const GameLayout& layout() const { return layout_; }

private:
    void place(std::string_view name, const LayoutBox& box);
    static void place(GameObject& object, const LayoutBox& box);
    void frameCamera();

    GameLayout layout_;
    glm::ivec2 seenScreen_{-1};
    float seenScale_ = -1.0f;
    bool ringed_ = false;
};

}  // namespace orbiclast
