#pragma once

#include <cstdint>

namespace orbiclast {

// Game clock, advanced by the engine's frame loop. Inside fixed-step callbacks (fixedUpdate,
// contacts) `deltaTime()` is the fixed step and `time()` the fixed-step clock, so physics-driven
// results do not depend on the frame rate.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime() { return kFixedDeltaTime; }
    static float time();                   // scaled game time since start
    static double realtimeSinceStartup();  // unscaled, since start
    static float timeScale();
    static void setTimeScale(float scale);
    static int64_t frameCount();
    static bool inFixedStep();

    static constexpr float kFixedDeltaTime = 0.02f;
    // A long stall runs at most this much game time in one frame, so the physics never spirals.
    static constexpr float kMaximumDeltaTime = 0.3333f;

    // Driven by the engine only.
    static void reset();
    static void beginFrame(float unscaledDt);
    static void beginFixedStep(float fixedTime);
    static void endFixedStep();
};

}  // namespace orbiclast
