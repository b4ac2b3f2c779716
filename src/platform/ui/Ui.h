#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace orbiclast {

class Scene;
class GameObject;
class Canvas;
class Text;
class Slider;

// The state of the primary pointer (mouse or first finger) in one frame: screen pixels with
// the origin at the bottom left, and whether the button went down, is held, or went up.
struct UiPointer {
    glm::vec2 position{0.0f};
    bool down = false;
    bool held = false;
    bool up = false;
};

// One element of the UI pass, in drawing order.
struct UiDrawItem {
    GameObject* object = nullptr;
    Graphic* graphic = nullptr;      // null for a button drawn by nothing (still hit-testable)
    Button* button = nullptr;        // the button on this object, if any
    const Canvas* canvas = nullptr;  // the root canvas it belongs to
    UiRect rect;                     // screen pixels
    float scale = 1.0f;              // pixels per canvas unit
    bool clipped = false;            // under a RectMask: drawn and hit only inside `clip`
    UiRect clip;                     // screen pixels
    // The part of `rect` that shows.
    UiRect visibleRect() const;
};

// UI layout, hit testing and pointer handling: pure layout math, no GL, so headless runs and
// tests press buttons the same way the window does.
//
// Drawing order: root canvases by sorting order, then each canvas's tree depth first in child
// order (a later sibling draws over an earlier one); inactive subtrees and disabled components
// are left out. Hit tests take the topmost raycast-target graphic or button under the point.
class Ui {
public:
    static std::vector<Canvas*> rootCanvases(const Scene& scene);
    // Brings every RectTransform up to date (see RectTransform), tints button graphics, and
    // returns the elements in drawing order. The layout is kept and made again only after a
    // change it reads: an object of the UI switched on or off, moved, scaled, re-parented,
    // reordered, destroyed, given or relieved of components; a component enabled or disabled;
    // a RectTransform's anchors, pivot or size, a canvas's fields or a graphic's
    // `raycastTarget` written; a canvas made anywhere; the screen resized. Hit tests and
    // pointer handling read the kept layout, so hovering costs no layout.
    static std::vector<UiDrawItem> layout(const Scene& scene);
    // Layout passes made so far in the process (for tests and benchmarks).
    static uint64_t layoutPasses();
    // The object's box in screen pixels.
    static UiRect screenRect(const GameObject& object);

    // Topmost element under the point (its object), or null.
    static GameObject* raycast(const Scene& scene, const glm::vec2& screenPoint);
    static Button* buttonAt(const Scene& scene, const glm::vec2& screenPoint);
    static bool isPointerOverUi(const Scene& scene, const glm::vec2& screenPoint);

    // The frame loop's UI step, run once per frame with the primary pointer before game input
    // reads it. Returns true while the current press belongs to the UI: from the frame the
    // button goes down on a UI element to the frame it is released, both included; game input
    // must then not see that press. A release over the button the press began on clicks it.
    // A press on a slider sets its value under the pointer, follows the pointer while held and
    // gives it the focus.
    static bool handlePointer(const Scene& scene, const UiPointer& pointer);
    static bool pressClaimed();
    // The slider pressed last (it takes the arrow keys); null when none or it died.
    static Slider* focusedSlider();
    static void setFocusedSlider(Slider* slider);
    // The topmost active modal root canvas (see Canvas::modal), or null.
    static const Canvas* modalCanvas(const Scene& scene);
    // Forgets the pressed and hovered buttons (on scene loads and in tests).
    static void resetPointer();
    static Button::State pointerStateOf(const Button& button);

    // The first active button whose object is named `name`, else the first whose label text
    // is `name`; null when none.
    static Button* findButton(const Scene& scene, std::string_view name);
    // findButton + click; false when no such button is found or it cannot be clicked.
    static bool pressButton(const Scene& scene, std::string_view name);
    // The first active Text on an object named `name`, else the first showing `name`.
    static Text* findText(const Scene& scene, std::string_view name);

    // Geometry of the whole UI pass (runs `layout`).
    static UiMesh buildMesh(const Scene& scene);
};

}  // namespace orbiclast
