#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/ParticleSystem.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

class ParticleSystemTest : public ::testing::Test {
protected:
    ParticleSystem* make(GameObject* parent = nullptr) {
        GameObject* o = ts.scene().createObject("fx", parent ? &parent->transform() : nullptr);
        auto* ps = o->addComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->emission.rateOverTime = 0;
        ps->main.startLifetime = 1.0f;
        ts.scene().flushLifecycle();
        return ps;
    }
    test::TestScene ts{0.1f};
};

TEST_F(ParticleSystemTest, BurstEmitsOnceAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = make();
    ps->main.loop = false;
    ps->main.duration = 2.0f;
    ps->emission.bursts = {{0.0f, 12}, {0.5f, 3}};
    ps->play();
    ps->simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 12);
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 15);
    ps->simulate(0.5f);  // t = 1.1: the first burst is over
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_TRUE(ps->isAlive());
    ps->simulate(1.0f);  // past the end of a single cycle and every life
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleSystemTest, LoopingRepeatsBurstsEachCycleAndRateFollowsTime) {
    ParticleSystem* ps = make();
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 100.0f;
    ps->emission.bursts = {{0.25f, 5}};
    ps->emission.rateOverTime = 10.0f;
    ps->play();
    for (int i = 0; i < 30; ++i) ps->simulate(0.1f);  // three cycles
    EXPECT_NEAR(ps->particleCount(), 3 * 5 + 30, 1);
}

// Particles born in the last step: existing ones age first, so newborns are exactly 0 old.
int newborns(const ParticleSystem& ps) {
    int n = 0;
    for (const auto& p : ps.particles()) n += p.age == 0.0f ? 1 : 0;
    return n;
}

TEST_F(ParticleSystemTest, LoopingSystemKeepsItsRhythmForAnHourAtAnyStep) {
    // Trail-like loops: 10 per second plus a burst of 5 a quarter into each cycle.
    struct Case {
        float dt;
        float duration;
    };
    for (const Case& c : {Case{0.02f, 0.35f}, Case{0.02f, 1.0f}, Case{0.35f, 0.35f},
                          Case{7.3f, 1.0f}, Case{7.3f, 0.35f}, Case{600.0f, 0.35f}}) {
        const float dt = c.dt;
        const double duration = c.duration;
        const auto expectedBirths = [duration](double t) {
            const double at = 0.25 * duration;
            return 10.0 * t + 5.0 * (t >= at ? std::floor((t - at) / duration) + 1.0 : 0.0);
        };
        ParticleSystem* ps = make();
        ps->main.duration = c.duration;
        ps->main.startLifetime = 0.01f;  // each step's newborns are gone by the next
        ps->main.maxParticles = 100000;
        ps->emission.rateOverTime = 10.0f;
        ps->emission.bursts = {{0.25f * c.duration, 5}};
        ps->play();
        const auto steps = static_cast<int>(3600.0 / dt);
        double t = 0.0;
        double born = 0.0;
        double lateStart = -1.0;  // the steps that end in the last minute, from here
        double bornLate = 0.0;
        for (int i = 0; i < steps; ++i) {
            ps->simulate(dt);
            t += dt;
            born += newborns(*ps);
            if (t > 3600.0 - 60.0) {
                if (lateStart < 0.0) lateStart = t - dt;
                bornLate += newborns(*ps);
            }
        }
        EXPECT_NEAR(born, expectedBirths(t), 3.0) << "step " << dt << ", cycle " << duration;
        // Late in the hour the rate and the bursts still come as at the start.
        EXPECT_NEAR(bornLate, expectedBirths(t) - expectedBirths(lateStart), 3.0)
            << "step " << dt << ", cycle " << duration;
        EXPECT_GE(ps->cycleTime(), 0.0f);
        EXPECT_LT(ps->cycleTime(), c.duration);
        EXPECT_TRUE(ps->isEmitting());
    }

    // A month in one step is capped by maxParticles and the rhythm goes on afterwards.
    ParticleSystem* ps = make();
    ps->main.duration = 0.35f;
    ps->main.startLifetime = 0.01f;
    ps->main.maxParticles = 500;
    ps->emission.rateOverTime = 60.0f;
    ps->play();
    ps->simulate(30.0f * 86400.0f);
    EXPECT_EQ(newborns(*ps), 500);
    double born = 0.0;
    for (int i = 0; i < 50; ++i) {
        ps->simulate(0.02f);
        born += newborns(*ps);
    }
    EXPECT_NEAR(born, 60.0, 2.0);
}

TEST_F(ParticleSystemTest, RunsInUpdateOnFrameTime) {
    ParticleSystem* ps = make();
    ps->main.startLifetime = 100.0f;
    ps->emission.rateOverTime = 20.0f;
    ps->play();
    ts.simulate(1.0f);
    EXPECT_NEAR(ps->particleCount(), 20, 1);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsWithTheComponent) {
    GameObject* o = ts.scene().createObject("auto");
    auto* ps = o->addComponent<ParticleSystem>();
    ts.scene().flushLifecycle();
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleSystemTest, PlayAndStopReachChildSystems) {
    ParticleSystem* root = make();
    ParticleSystem* child = make(&root->gameObject());
    child->emission.bursts = {{0.0f, 4}};
    root->play();
    EXPECT_TRUE(child->isPlaying());
    child->simulate(0.01f);
    EXPECT_EQ(child->particleCount(), 4);
    EXPECT_TRUE(root->isAlive());  // through its child
    root->stop(true, true);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(root->isAlive());

    root->play(false);
    EXPECT_FALSE(child->isPlaying());
}

TEST_F(ParticleSystemTest, StopLetsParticlesFinish) {
    ParticleSystem* ps = make();
    ps->emission.bursts = {{0.0f, 6}};
    ps->play();
    ps->simulate(0.01f);
    ps->stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 6);
    ps->simulate(2.0f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isAlive());
}

TEST_F(ParticleSystemTest, MaxParticlesCapsEmission) {
    ParticleSystem* ps = make();
    ps->main.maxParticles = 7;
    ps->emit(20);
    EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleSystemTest, ColourAndSizeOverLifetime) {
    ParticleSystem* ps = make();
    ps->main.startColor = {1, 1, 1, 1};
    ps->main.startSize = 2.0f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.color = Gradient::between({1, 0, 0, 1}, {0, 0, 1, 0});
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.start = 1.0f;
    ps->sizeOverLifetime.end = 0.0f;
    ps->emit(1);
    ps->simulate(0.5f);
    const auto& p = ps->particles().front();
    const glm::vec4 c = ps->currentColor(p);
    EXPECT_NEAR(c.x, 0.5f, 1e-4f);
    EXPECT_NEAR(c.z, 0.5f, 1e-4f);
    EXPECT_NEAR(c.w, 0.5f, 1e-4f);
    EXPECT_NEAR(ps->currentSize(p), 1.0f, 1e-4f);
}

TEST_F(ParticleSystemTest, SpeedAndSpaceDecideWhereParticlesGo) {
    ParticleSystem* ps = make();
    ps->shape.shape = ParticleSystem::Shape::Cone;
    ps->shape.angle = 0.0f;
    ps->shape.radius = 0.0f;
    ps->main.startSpeed = 2.0f;
    ps->transform().setPosition({5, 0, 0});
    ps->transform().setEulerAngles({0, 90, 0});  // local +z is world +x
    ps->emit(1);
    ps->simulate(0.5f);
    const glm::vec3 w = ps->worldPosition(ps->particles().front());
    EXPECT_NEAR(w.x, 6.0f, 1e-4f);
    // Local particles follow the object; world ones stay where they were emitted.
    ps->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(ps->worldPosition(ps->particles().front()).x, 1.0f, 1e-4f);

    ps->clear();
    ps->main.simulationSpace = ParticleSystem::SimulationSpace::World;
    ps->emit(1);
    ps->transform().setPosition({0, 3, 0});
    EXPECT_NEAR(ps->worldPosition(ps->particles().front()).y, 0.0f, 1e-4f);
}

}  // namespace
}  // namespace orbiclast
