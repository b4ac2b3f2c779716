#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Scene.h"

namespace orbiclast {

// Runs frames of the scene in the engine's fixed order:
//   input hook -> fixed steps (0.02 s each: fixedUpdate, then each fixed-step system, e.g. the
//   physics step and its contact callbacks) -> update -> due delayed calls -> lateUpdate ->
//   end-of-frame destruction -> pending scene load -> render hook -> end-of-frame routines ->
//   present hook.
// Backends (window or headless) install the hooks; the game never knows which one runs.
class Engine {
public:
    Engine();
    ~Engine();

    Scene& scene() { return *scene_; }
    static Engine* current();  // the engine whose frame is running or that was made last

    using Hook = std::function<void()>;
    using FixedStep = std::function<void(float fixedDt)>;
    void setInputHook(Hook hook) { input_ = std::move(hook); }
    void setRenderHook(Hook hook) { render_ = std::move(hook); }
    void setPresentHook(Hook hook) { present_ = std::move(hook); }
    void addFixedStep(FixedStep step) { fixedSteps_.push_back(std::move(step)); }

    // One frame of `dt` seconds of real time.
    void frame(float dt);
    int fixedStepsLastFrame() const { return fixedStepsLastFrame_; }

    // Frames to run; the loop ends early when `requestQuit` is called.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

    static constexpr int kMaxFixedStepsPerFrame = 8;

private:
    std::unique_ptr<Scene> scene_;
    Hook input_;
    Hook render_;
    Hook present_;
    std::vector<FixedStep> fixedSteps_;
    double fixedAccumulator_ = 0.0;
    double fixedClock_ = 0.0;
    int fixedStepsLastFrame_ = 0;
    bool quit_ = false;
};

}  // namespace orbiclast
