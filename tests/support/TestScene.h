#pragma once

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Scene.h"

namespace orbiclast::test {

// A headless engine with a fixed frame time, for behaviour tests of real components.
class TestScene {
public:
    explicit TestScene(float frameDt = 0.02f) : dt_(frameDt) {}

    Engine& engine() { return engine_; }
    Scene& scene() { return engine_.scene(); }
    float dt() const { return dt_; }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_.frame(dt_);
    }
    // Runs whole frames until at least `seconds` of game time have passed.
    void simulate(float seconds) {
        const int frames = static_cast<int>(seconds / dt_ + 0.5f);
        step(frames < 1 ? 1 : frames);
    }

private:
    Engine engine_;
    float dt_;
};

// Appends "<label>.<callback>" for each callback it receives to a shared journal.
class RecordingComponent : public Component {
public:
    RecordingComponent(std::vector<std::string>* journal, std::string label)
        : journal_(journal), label_(std::move(label)) {
        invokable("tick", &RecordingComponent::tick);
    }
    void awake() override { note("awake"); }
    void start() override { note("start"); }
    void update() override {
        note("update");
        if (onUpdate) onUpdate();
    }
    void lateUpdate() override { note("lateUpdate"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void onDestroy() override { note("onDestroy"); }
    void tick() { note("tick"); }

    std::function<void()> onUpdate;

private:
    void note(const char* what) { journal_->push_back(label_ + "." + what); }
    std::vector<std::string>* journal_;
    std::string label_;
};

}  // namespace orbiclast::test
