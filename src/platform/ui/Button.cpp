#include "platform/ui/Button.h"

#include <exception>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace orbiclast {

int ClickEvent::addListener(Listener listener) {
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void ClickEvent::removeListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void ClickEvent::invoke() const {
    const auto snapshot = listeners_;
    for (const auto& [id, fn] : snapshot) {
        if (!fn) continue;
        try {
            fn();
        } catch (const std::exception& e) {
            Log::error(std::string("click listener failed: ") + e.what());
        } catch (...) {
            Log::error("click listener failed");
        }
    }
}

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.invoke();
    return true;
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    return gameObject().getComponent<Graphic>();
}

Button::State Button::state() const {
    if (!interactable) return State::Disabled;
    return Ui::pointerStateOf(*this);
}

glm::vec4 Button::currentTint() const {
    switch (state()) {
        case State::Normal:
            return colors.normal;
        case State::Highlighted:
            return colors.highlighted;
        case State::Pressed:
            return colors.pressed;
        case State::Disabled:
            return colors.disabled;
    }
    return colors.normal;
}

std::string Button::label() const {
    const Text* t = gameObject().getComponentInChildren<Text>(true);
    return t ? t->text : std::string();
}

}  // namespace orbiclast
