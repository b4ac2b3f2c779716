#include "platform/Time.h"

#include <algorithm>

namespace orbiclast {
namespace {
struct Clock {
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float time = 0.0f;
    float fixedTime = 0.0f;
    double realtime = 0.0;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};
Clock& clock() {
    static Clock c;
    return c;
}
}  // namespace

float Time::deltaTime() {
    return clock().inFixedStep ? kFixedDeltaTime : clock().deltaTime;
}
float Time::unscaledDeltaTime() {
    return clock().unscaledDeltaTime;
}
float Time::time() {
    return clock().inFixedStep ? clock().fixedTime : clock().time;
}
double Time::realtimeSinceStartup() {
    return clock().realtime;
}
float Time::timeScale() {
    return clock().timeScale;
}
void Time::setTimeScale(float scale) {
    clock().timeScale = std::max(0.0f, scale);
}
int64_t Time::frameCount() {
    return clock().frameCount;
}
bool Time::inFixedStep() {
    return clock().inFixedStep;
}

void Time::reset() {
    clock() = Clock{};
}

void Time::beginFrame(float unscaledDt) {
    Clock& c = clock();
    c.unscaledDeltaTime = unscaledDt;
    c.deltaTime = std::min(unscaledDt, kMaximumDeltaTime) * c.timeScale;
    c.time += c.deltaTime;
    c.realtime += unscaledDt;
    ++c.frameCount;
}

void Time::beginFixedStep(float fixedTime) {
    clock().fixedTime = fixedTime;
    clock().inFixedStep = true;
}

void Time::endFixedStep() {
    clock().inFixedStep = false;
}

}  // namespace orbiclast
