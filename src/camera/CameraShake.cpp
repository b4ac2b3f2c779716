#include "camera/CameraShake.h"

#include <algorithm>
#include <cmath>

#include "state/ComfortSettings.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Services.h"
#include "platform/Time.h"

namespace orbiclast {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kSwayX = 19.0f;  // Hz
constexpr float kSwayY = 13.0f;  // Hz

float envelope(float age) {
    const float left = std::clamp(1.0f - age / CameraShake::kSeconds, 0.0f, 1.0f);
    return left * left;
}

}  // namespace

void CameraShake::kick(Scene& scene, float strength) {
    if (ComfortSettings::read(Services::settings()).reducedFlashes) return;
    Camera* camera = Camera::main(scene);
    if (!camera) return;
    if (auto* shake = camera->gameObject().getComponent<CameraShake>()) shake->kick(strength);
}

void CameraShake::kick(float strength) {
    if (!(strength > 0.0f)) return;
    // A blast during a shake raises it rather than adding up: many rockets at once still
    // give one firm shake.
    const float now = active() ? strength_ * envelope(age_) : 0.0f;
    strength_ = std::max(now, std::min(strength, 0.05f));
    age_ = 0.0f;
    ++kicks_;
}

void CameraShake::update() {
    if (!active()) return;
    age_ += std::max(Time::deltaTime(), 0.0f);
    if (age_ >= kSeconds) {
        strength_ = 0.0f;
        age_ = 0.0f;
    }
}

glm::vec2 CameraShake::offset(float aspect) const {
    if (!active()) return glm::vec2(0.0f);
    const float a = strength_ * envelope(age_);
    const float phase = static_cast<float>(kicks_ % 7u) * 2.4f;
    return {a * std::sin(kTwoPi * kSwayX * age_ + phase) / std::max(aspect, 0.1f),
            a * std::sin(kTwoPi * kSwayY * age_ + phase * 1.7f)};
}

}  // namespace orbiclast
