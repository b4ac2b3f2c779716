#include "platform/Engine.h"

#include <exception>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/PhysicsWorld.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {
Engine*& currentEngine() {
    static Engine* e = nullptr;
    return e;
}

void runHook(const std::function<void()>& hook, const char* what) {
    if (!hook) return;
    try {
        hook();
    } catch (const std::exception& e) {
        Log::error(std::string(what) + " failed: " + e.what());
    }
}
}  // namespace

Engine::Engine() : scene_(std::make_unique<Scene>()) {
    Time::reset();
    currentEngine() = this;
    PhysicsWorld::install(*this);
}

Engine::~Engine() {
    if (currentEngine() == this) currentEngine() = nullptr;
}

Engine* Engine::current() {
    return currentEngine();
}

void Engine::frame(float dt) {
    currentEngine() = this;
    runHook(input_, "input");
    Time::beginFrame(dt);
    // Sounds play in real time, whatever the game's time scale.
    Audio::advance(dt);

    // The accumulator runs on scaled game time; a stalled frame is capped by Time.
    fixedAccumulator_ += Time::deltaTime();
    const double step = Time::kFixedDeltaTime;
    fixedStepsLastFrame_ = 0;
    while (fixedAccumulator_ + 1e-9 >= step && fixedStepsLastFrame_ < kMaxFixedStepsPerFrame) {
        fixedClock_ += step;
        Time::beginFixedStep(static_cast<float>(fixedClock_));
        scene_->runFixedUpdate();
        for (auto& s : fixedSteps_) {
            try {
                s(Time::kFixedDeltaTime);
            } catch (const std::exception& e) {
                Log::error(std::string("fixed step failed: ") + e.what());
            }
        }
        Time::endFixedStep();
        fixedAccumulator_ -= step;
        ++fixedStepsLastFrame_;
    }
    if (fixedStepsLastFrame_ == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0.0;

    scene_->runUpdate();
    scene_->runDelayedCalls();
    scene_->runLateUpdate();
    scene_->endOfFrameDestroy();
    scene_->applyPendingLoad();
    runHook(render_, "render");
    scene_->runEndOfFrameRoutines();
    runHook(present_, "present");
}

}  // namespace orbiclast
