#include "app/InputBridge.h"

#include "platform/ui/Ui.h"

namespace orbiclast {

glm::vec2 InputBridge::topLeft(const glm::vec2& p) const {
    return {p.x, static_cast<float>(input_.screenHeight()) - p.y};
}

void InputBridge::mouseButton(int button, bool down, const glm::vec2& position) {
    const glm::vec2 p = topLeft(position);
    if (down) {
        input_.mouseButtonDown(button, p.x, p.y);
    } else {
        input_.mouseButtonUp(button, p.x, p.y);
    }
}

void InputBridge::mouseMove(const glm::vec2& position) {
    const glm::vec2 p = topLeft(position);
    input_.mouseMove(p.x, p.y);
}

void InputBridge::wheel(float delta) {
    input_.scroll(delta);
}

void InputBridge::key(const std::string& name, bool down) {
    const Key k = keyFromName(name);
    if (k == Key::Unknown) return;
    if (down) {
        input_.keyDown(k);
    } else {
        input_.keyUp(k);
    }
}

void InputBridge::touch(int64_t finger, TouchPhase phase, const glm::vec2& position) {
    const glm::vec2 p = topLeft(position);
    switch (phase) {
        case TouchPhase::Began:
            input_.touchBegin(finger, p.x, p.y);
            break;
        case TouchPhase::Moved:
            input_.touchMove(finger, p.x, p.y);
            break;
        case TouchPhase::Ended:
            input_.touchEnd(finger, p.x, p.y);
            break;
        case TouchPhase::Canceled:
            input_.touchCancel(finger);
            break;
    }
}

void InputBridge::screenSize(int width, int height) {
    input_.setScreenSize(width, height);
}

void InputBridge::focusLost() {
    input_.releaseAll();
}

void claimUiPresses(const Scene& scene, InputState& input) {
    const PointerState p = input.pointer();
    UiPointer ui;
    ui.position = {p.position.x, p.position.y};
    ui.down = p.down;
    ui.held = p.held;
    ui.up = p.up;
    if (Ui::handlePointer(scene, ui)) input.claimPointerForUi();
    // A wheel turned over the UI scrolls what is there (or nothing), never the view behind it.
    if (p.scroll != 0.0f && Ui::isPointerOverUi(scene, ui.position)) input.claimScrollForUi();
}

}  // namespace orbiclast
