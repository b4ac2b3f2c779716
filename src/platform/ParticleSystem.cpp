#include "platform/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/GameObject.h"
#include "platform/Time.h"
#include "platform/Transform.h"

namespace orbiclast {
namespace {
// Every system draws from one generator of its own, so effects never disturb the game's seeded
// sequence; a generator per system would cost a seeding per explosion.
Rng& effects() {
    thread_local Rng rng(0x9a77c1e5);
    return rng;
}
constexpr glm::vec3 kGravity{0.0f, -9.81f, 0.0f};
}  // namespace

glm::vec4 Gradient::evaluate(float t) const {
    if (keys.empty()) return glm::vec4(1.0f);
    if (t <= keys.front().first) return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            const float span = keys[i].first - keys[i - 1].first;
            const float f = span > 0.0f ? (t - keys[i - 1].first) / span : 1.0f;
            return glm::mix(keys[i - 1].second, keys[i].second, f);
        }
    }
    return keys.back().second;
}

void ParticleSystem::awake() {
    if (main.playOnAwake) playSelf();
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

std::vector<ParticleSystem*> ParticleSystem::family(bool withChildren) const {
    if (!withChildren) return {const_cast<ParticleSystem*>(this)};
    auto all = gameObject().getComponentsInChildren<ParticleSystem>();
    // getComponentsInChildren skips an inactive root; the caller itself always takes part.
    if (std::find(all.begin(), all.end(), this) == all.end()) {
        all.insert(all.begin(), const_cast<ParticleSystem*>(this));
    }
    return all;
}

void ParticleSystem::play(bool withChildren) {
    for (auto* ps : family(withChildren)) ps->playSelf();
}

void ParticleSystem::stop(bool withChildren, bool clearParticles) {
    for (auto* ps : family(withChildren)) ps->stopSelf(clearParticles);
}

void ParticleSystem::clear(bool withChildren) {
    for (auto* ps : family(withChildren)) ps->particles_.clear();
}

bool ParticleSystem::isAlive(bool withChildren) const {
    for (const auto* ps : family(withChildren)) {
        if (ps->playing_ || !ps->particles_.empty()) return true;
    }
    return false;
}

void ParticleSystem::playSelf() {
    if (playing_ && emitting_) return;
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0.0;
    cycleTime_ = 0.0f;
    emitCarry_ = 0.0f;
    nextBurst_ = 0;
}

void ParticleSystem::stopSelf(bool clearParticles) {
    emitting_ = false;
    if (clearParticles) particles_.clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::emit(int count) {
    const auto cap = static_cast<size_t>(std::max(0, main.maxParticles));
    for (int i = 0; i < count && particles_.size() < cap; ++i) emitOne();
}

// Particle time is kept as the time since play (double, only for the start delay) and the
// time into the current cycle (wrapped, so its float precision never degrades). Whole cycles
// inside one long step are counted at once, so the cost of a step does not grow with it.
void ParticleSystem::advanceEmission(float dt) {
    const double before = elapsed_ - static_cast<double>(main.startDelay);
    elapsed_ += static_cast<double>(dt);
    const double after = elapsed_ - static_cast<double>(main.startDelay);
    if (after < 0.0) return;
    const float duration = std::max(1e-3f, main.duration);
    float remaining = static_cast<float>(after - std::max(0.0, before));
    double pending = 0.0;  // particles to emit; all are born at the end of this step
    double spawned = emitCarry_;
    const auto burstsUpTo = [&](float to) {
        if (!emission.enabled) return;
        while (nextBurst_ < emission.bursts.size() && emission.bursts[nextBurst_].time <= to) {
            pending += std::max(0, emission.bursts[nextBurst_].count);
            ++nextBurst_;
        }
    };
    while (emitting_) {
        const float to = std::min(duration, cycleTime_ + remaining);
        burstsUpTo(to);
        if (emission.enabled)
            spawned += static_cast<double>(emission.rateOverTime) * (to - cycleTime_);
        remaining = std::max(0.0f, remaining - (to - cycleTime_));
        cycleTime_ = to;
        if (cycleTime_ < duration) break;
        if (!main.loop) {
            emitting_ = false;
            break;
        }
        cycleTime_ = 0.0f;
        nextBurst_ = 0;
        if (remaining >= duration) {
            const double cycles = std::floor(static_cast<double>(remaining) / duration);
            if (emission.enabled) {
                double perCycle = 0.0;
                for (const Burst& b : emission.bursts) perCycle += std::max(0, b.count);
                pending += perCycle * cycles;
                spawned += static_cast<double>(emission.rateOverTime) * duration * cycles;
            }
            remaining = std::fmod(remaining, duration);
        }
    }
    const double whole = std::floor(spawned);
    emitCarry_ = static_cast<float>(spawned - whole);
    pending += whole;
    const double cap = std::max(0, main.maxParticles);
    emit(static_cast<int>(std::min(pending, cap)));
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
    glm::vec3 dir(0.0f, 0.0f, 1.0f);
    glm::vec3 pos(0.0f);
    switch (shape.shape) {
        case Shape::Point:
            dir = effects().onUnitSphere();
            break;
        case Shape::Sphere:
        case Shape::Hemisphere:
            dir = effects().onUnitSphere();
            if (shape.shape == Shape::Hemisphere) dir.z = std::abs(dir.z);
            pos = dir * shape.radius * std::cbrt(effects().value());
            break;
        case Shape::Cone: {
            const float a = glm::radians(std::clamp(shape.angle, 0.0f, 90.0f));
            const float phi = effects().range(0.0f, glm::two_pi<float>());
            const float r = std::sqrt(effects().value());
            const float tilt = a * r;
            dir = {std::sin(tilt) * std::cos(phi), std::sin(tilt) * std::sin(phi), std::cos(tilt)};
            pos = glm::vec3(std::cos(phi), std::sin(phi), 0.0f) * shape.radius * r;
            break;
        }
    }
    Particle p;
    p.lifetime = std::max(1e-3f, main.startLifetime.pick(effects()));
    p.size = main.startSize.pick(effects());
    p.color = main.startColor;
    p.velocity = dir * main.startSpeed.pick(effects());
    p.position = pos;
    if (main.simulationSpace == SimulationSpace::World) {
        const Transform& t = transform();
        p.position = t.transformPoint(pos);
        p.velocity = t.transformDirection(p.velocity);
    }
    particles_.push_back(p);
}

void ParticleSystem::simulate(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) dt = 0.0f;
    // Existing particles move first, so those emitted in this step start at age zero.
    glm::vec3 gravity = kGravity * main.gravityModifier;
    if (main.simulationSpace == SimulationSpace::Local && main.gravityModifier != 0.0f) {
        gravity = transform().inverseTransformDirection(gravity);
    }
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    if (playing_ && emitting_) advanceEmission(dt);

    if (!emitting_ && particles_.empty()) playing_ = false;
}

glm::vec4 ParticleSystem::currentColor(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.color;
    return p.color * colorOverLifetime.color.evaluate(p.age / p.lifetime);
}

float ParticleSystem::currentSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled) return p.size;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    return p.size * (sizeOverLifetime.start + (sizeOverLifetime.end - sizeOverLifetime.start) * t);
}

glm::vec3 ParticleSystem::worldPosition(const Particle& p) const {
    if (main.simulationSpace == SimulationSpace::World) return p.position;
    return transform().transformPoint(p.position);
}

Bounds ParticleSystem::worldBounds() const {
    if (particles_.empty()) return Renderer::worldBounds();
    Bounds b;
    bool first = true;
    for (const auto& p : particles_) {
        const glm::vec3 w = worldPosition(p);
        const glm::vec3 r(currentSize(p) * 0.5f);
        if (first) {
            b = {w - r, w + r};
            first = false;
        } else {
            b.min = glm::min(b.min, w - r);
            b.max = glm::max(b.max, w + r);
        }
    }
    return b;
}

MaterialRef ParticleSystem::defaultMaterial() const {
    static const MaterialRef kDefault = [] {
        auto m = std::make_shared<Material>("Particles/Alpha Blended");
        m->setName("Default-Particle");
        m->setMainTexture(Texture2D::softDotTexture());
        return m;
    }();
    return kDefault;
}

}  // namespace orbiclast
