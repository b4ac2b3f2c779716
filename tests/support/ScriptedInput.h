#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <utility>
#include <vector>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Screen.h"

namespace orbiclast::test {

// Scripted input for a headless engine, fed the way the game's input stage feeds it: at each
// frame's input hook the state begins a fresh frame and takes the events queued for it.
// Positions are screen pixels with the origin at the bottom left (what Camera's screen points
// use); they are turned into window coordinates (top left) on the way in.
//
// While it lives its state is the current input and the screen has its size; the destructor
// restores the default input state and screen size. It must outlive no engine frames: make it
// after the engine and let it go first.
class ScriptedInput {
public:
    explicit ScriptedInput(Engine& engine, int width = 1280, int height = 720)
        : height_(static_cast<float>(height)) {
        state_.setScreenSize(width, height);
        Screen::setSize(width, height);
        Input::setCurrent(&state_);
        engine.setInputHook([this] {
            state_.beginFrame();
            std::vector<Event> due = std::move(queued_);
            queued_.clear();
            for (const Event& e : due) e(state_);
        });
    }
    ~ScriptedInput() {
        Input::setCurrent(nullptr);
        Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    InputState& state() { return state_; }

    // Each queues one event for the next frame.
    void press(glm::vec2 p) {
        later([=, this](InputState& s) { s.mouseButtonDown(0, p.x, top(p.y)); });
    }
    void move(glm::vec2 p) {
        later([=, this](InputState& s) { s.mouseMove(p.x, top(p.y)); });
    }
    void release(glm::vec2 p) {
        later([=, this](InputState& s) { s.mouseButtonUp(0, p.x, top(p.y)); });
    }
    void touchBegin(std::int64_t finger, glm::vec2 p) {
        later([=, this](InputState& s) { s.touchBegin(finger, p.x, top(p.y)); });
    }
    void touchMove(std::int64_t finger, glm::vec2 p) {
        later([=, this](InputState& s) { s.touchMove(finger, p.x, top(p.y)); });
    }
    void touchEnd(std::int64_t finger, glm::vec2 p) {
        later([=, this](InputState& s) { s.touchEnd(finger, p.x, top(p.y)); });
    }
    void scroll(float amount) {
        later([=](InputState& s) { s.scroll(amount); });
    }

private:
    using Event = std::function<void(InputState&)>;
    void later(Event e) { queued_.push_back(std::move(e)); }
    float top(float y) const { return height_ - y; }

    InputState state_;
    float height_;
    std::vector<Event> queued_;
};

}  // namespace orbiclast::test
