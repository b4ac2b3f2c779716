#pragma once

#include <functional>
#include <glm/vec4.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class GameObject;
class Graphic;

// Listeners called in the order they were added. A listener added or removed while the event
// runs takes effect from the next run; a listener that throws is logged and the rest still run.
class ClickEvent {
public:
    using Listener = std::function<void()>;
    int addListener(Listener listener);
    void removeListener(int id);
    void removeAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    void invoke() const;

private:
    std::vector<std::pair<int, Listener>> listeners_;
    int nextId_ = 1;
};

// A pressable UI control. A pointer press that starts on the button and is released over it
// clicks it (listeners run during the frame's input step, before any update). Tests and
// scripted input address buttons by name through Ui::findButton and press them with `click`.
//
// The target graphic (by default the Graphic on the same object, looked up when first
// needed) is tinted with the colour of the current state.
class Button : public Component {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };
    struct Colors {
        glm::vec4 normal{1.0f};
        glm::vec4 highlighted{0.92f, 0.92f, 0.92f, 1.0f};
        glm::vec4 pressed{0.72f, 0.72f, 0.72f, 1.0f};
        glm::vec4 disabled{0.72f, 0.72f, 0.72f, 0.5f};
    };

    ClickEvent onClick;
    Colors colors;
    bool interactable = true;

    // Runs the click listeners now, as a completed press does. False (nothing runs) when the
    // button is not interactable or not active and enabled.
    bool click();

    State state() const;
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* graphic) { target_ = graphic; }
    // The graphic given by setTargetGraphic while it lives, else null.
    Graphic* assignedTargetGraphic() const { return target_.get(); }
    // Text of the first Text label on this object or below it ("" without one).
    std::string label() const;
    // The tint for the current state (applied to the target graphic by the UI layout).
    glm::vec4 currentTint() const;

private:
    Ref<Graphic> target_;
};

// Keeps buttons out of sight until asked (a menu behind a button, say). Ui::pressButton, finding
// no active button of a name, runs `reveal` of the active ButtonReveal that lists an object so
// named, then presses it: a replay or a test reaches a button the player reaches in two taps.
class ButtonReveal : public Component {
public:
    std::vector<Ref<GameObject>> hidden;
    std::function<void()> reveal;
};

}  // namespace orbiclast
