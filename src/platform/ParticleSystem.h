#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <utility>
#include <vector>

#include "platform/Random.h"
#include "platform/Renderer.h"

namespace orbiclast {

// A value picked uniformly in [min, max] per particle (a constant when both are equal).
struct MinMax {
    float min = 0.0f;
    float max = 0.0f;
    MinMax(float value = 0.0f) : min(value), max(value) {}  // NOLINT: a constant reads naturally
    MinMax(float lo, float hi) : min(lo), max(hi) {}
    float pick(Rng& rng) const { return min == max ? min : rng.range(min, max); }
};

// Colour keys over 0..1, interpolated linearly; no keys means white.
struct Gradient {
    std::vector<std::pair<float, glm::vec4>> keys;
    glm::vec4 evaluate(float t) const;
    static Gradient between(const glm::vec4& from, const glm::vec4& to) {
        return Gradient{{{0.0f, from}, {1.0f, to}}};
    }
};

// CPU particles drawn as camera-facing billboards with the renderer's material (by default
// "Particles/Alpha Blended" with a soft dot). The simulation runs in `update` on the frame time
// (`Time::deltaTime`), so it follows time scale; `simulate` runs a step directly.
//
// play / stop / clear act on this system and, with `withChildren`, on the systems of its active
// descendants as well, as effects are built from nested systems. A system with
// `main.playOnAwake` starts playing when its component wakes.
class ParticleSystem : public Renderer {
public:
    enum class SimulationSpace { Local, World };
    enum class Shape { Point, Sphere, Hemisphere, Cone };

    struct Burst {
        float time = 0.0f;  // seconds into each cycle
        int count = 10;
    };
    struct Particle {
        glm::vec3 position{0.0f};  // local or world, per the simulation space
        glm::vec3 velocity{0.0f};
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 1.0f;
        glm::vec4 color{1.0f};
    };

    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        MinMax startLifetime{5.0f};
        MinMax startSpeed{5.0f};
        MinMax startSize{1.0f};
        glm::vec4 startColor{1.0f};
        float gravityModifier = 0.0f;
        int maxParticles = 1000;
        SimulationSpace simulationSpace = SimulationSpace::Local;
        bool playOnAwake = true;
    };
    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<Burst> bursts;
    };
    struct ShapeModule {
        Shape shape = Shape::Cone;
        float radius = 1.0f;
        float angle = 25.0f;  // cone half-angle, degrees; the cone opens along local +z
    };
    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;
    };
    struct SizeOverLifetimeModule {
        bool enabled = false;
        float start = 1.0f;  // multipliers of the start size, linear over the life
        float end = 1.0f;
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;
    ColorOverLifetimeModule colorOverLifetime;
    SizeOverLifetimeModule sizeOverLifetime;

    void play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless `clearParticles`.
    void stop(bool withChildren = true, bool clearParticles = false);
    void clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void emit(int count);
    void simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    // Playing or still holding particles (of this system or, with children, any descendant).
    bool isAlive(bool withChildren = true) const;
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds since play, and seconds into the current emission cycle.
    double time() const { return elapsed_; }
    float cycleTime() const { return cycleTime_; }
    const std::vector<Particle>& particles() const { return particles_; }

    glm::vec4 currentColor(const Particle& p) const;
    float currentSize(const Particle& p) const;
    glm::vec3 worldPosition(const Particle& p) const;

    void awake() override;
    void update() override;
    Bounds worldBounds() const override;

protected:
    MaterialRef defaultMaterial() const override;

private:
    void playSelf();
    void stopSelf(bool clearParticles);
    void emitOne();
    void advanceEmission(float dt);
    std::vector<ParticleSystem*> family(bool withChildren) const;

    std::vector<Particle> particles_;
    double elapsed_ = 0.0;
    float cycleTime_ = 0.0f;
    float emitCarry_ = 0.0f;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace orbiclast
