#pragma once

#include "platform/Input.h"
#include "platform/sdl/InputSink.h"

namespace orbiclast {

class Scene;

// Feeds the window's events into the engine's input state. The window reports positions with
// the origin at the bottom left; the input state takes window pixels from the top left.
class InputBridge : public InputSink {
public:
    explicit InputBridge(InputState& input) : input_(input) {}

    void mouseButton(int button, bool down, const glm::vec2& position) override;
    void mouseMove(const glm::vec2& position) override;
    void wheel(float delta) override;
    void key(const std::string& name, bool down) override;
    void touch(int64_t finger, TouchPhase phase, const glm::vec2& position) override;
    void screenSize(int width, int height) override;
    void focusLost() override;

private:
    glm::vec2 topLeft(const glm::vec2& p) const;
    InputState& input_;
};

// The UI's part of the input stage: a press that lands on a control (and the rest of that
// press) is taken by the UI and hidden from the game's input queries, and so is a wheel turned
// over a control or panel (the UI reads it from InputState::pointer).
void claimUiPresses(const Scene& scene, InputState& input);

}  // namespace orbiclast
