#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <tuple>
#include <vector>

#include "camera/CameraShake.h"
#include "state/ComfortSettings.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/Services.h"
#include "support/TestScene.h"
#include "tools/Explosion.h"

namespace orbiclast {
namespace {

// A main camera with its shake, at a given frame time.
class CameraShakeTest : public ::testing::Test {
protected:
    explicit CameraShakeTest(float frameDt = 1.0f / 60.0f) : ts(frameDt) {
        GameObject* cam = ts.scene().createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->addComponent<Camera>();
        shake = cam->addComponent<CameraShake>();
        ts.step();
    }

    static void setReducedFlashes(bool on) {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.reducedFlashes = on;
        comfort.write(Services::settings());
    }

    // The offsets of every frame until the shake is still, at most `limit` frames.
    std::vector<glm::vec2> run(int limit) {
        std::vector<glm::vec2> offsets;
        while (shake->active() && static_cast<int>(offsets.size()) < limit) {
            offsets.push_back(shake->offset(16.0f / 9.0f));
            ts.step();
        }
        return offsets;
    }

    test::TestScene ts;
    CameraShake* shake = nullptr;
};

class ShakeAtFrameTime : public CameraShakeTest, public ::testing::WithParamInterface<float> {
protected:
    ShakeAtFrameTime() : CameraShakeTest(GetParam()) {}
};

// At any frame time the shake moves the view, dies down and ends within its length, the same
// way every time.
TEST_P(ShakeAtFrameTime, SwaysThenDiesDownAndEnds) {
    CameraShake::kick(ts.scene(), 0.012f);
    ASSERT_TRUE(shake->active());
    const int limit = static_cast<int>(CameraShake::kSeconds / GetParam()) + 2;
    const std::vector<glm::vec2> first = run(limit + 10);
    EXPECT_FALSE(shake->active()) << "still shaking after " << first.size() << " frames";
    EXPECT_LE(static_cast<int>(first.size()), limit);
    EXPECT_EQ(shake->offset(1.0f), glm::vec2(0.0f));
    float largest = 0.0f;
    for (const glm::vec2& o : first) largest = std::max(largest, glm::length(o));
    EXPECT_LE(largest, 0.012f * 1.01f);
    if (first.size() > 2) {
        EXPECT_GT(largest, 0.0f);
        EXPECT_LT(glm::length(first.back()), 0.25f * 0.012f)
            << "the end of a shake is a stop, not a jolt";
    }

    CameraShake::kick(ts.scene(), 0.012f);
    const std::vector<glm::vec2> second = run(limit + 10);
    EXPECT_EQ(second.size(), first.size());
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, ShakeAtFrameTime,
                         ::testing::Values(1.0f / 144.0f, 1.0f / 60.0f, 1.0f / 24.0f, 0.35f, 1.0f));

TEST_F(CameraShakeTest, BlastsDuringAShakeRaiseItInsteadOfAddingUp) {
    for (int i = 0; i < 40; ++i) {
        CameraShake::kick(ts.scene(), 0.012f);
        ts.step();
    }
    float largest = 0.0f;
    for (const glm::vec2& o : run(1000)) largest = std::max(largest, std::abs(o.y));
    EXPECT_LE(largest, 0.012f * 1.01f);
    EXPECT_FALSE(shake->active());
}

// A blast on the planet: with reduced flashes its glow starts dimmed and the view keeps still;
// without, the view shakes and the glow is as made. Smoke (alpha blended) is left as it is.
TEST_F(CameraShakeTest, ReducedFlashesDimTheBlastsGlowAndStopTheShake) {
    const glm::vec4 glow{1.0f, 0.9f, 0.7f, 1.0f};
    const glm::vec4 smoke{0.2f, 0.2f, 0.2f, 0.8f};
    auto blast = [&] {
        GameObject* root = ts.scene().createObject("smoke");
        root->transform().setPosition({0.0f, 0.0f, -2.0f});
        auto* explosion = root->addComponent<Explosion>();
        explosion->playSound = false;
        GameObject* flash = ts.scene().createObject("flash", &root->transform());
        auto* flashPs = flash->addComponent<ParticleSystem>();
        flashPs->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
        flashPs->main.startColor = glow;
        GameObject* puff = ts.scene().createObject("puff", &root->transform());
        auto* puffPs = puff->addComponent<ParticleSystem>();
        puffPs->setSharedMaterial(std::make_shared<Material>("Particles/Alpha Blended"));
        puffPs->main.startColor = smoke;
        auto* wave = flash->addComponent<Shockwave>();
        wave->color = glow;
        ts.step();
        return std::tuple{flashPs, puffPs, wave};
    };

    setReducedFlashes(true);
    const auto [dimFlash, dimPuff, dimWave] = blast();
    EXPECT_FALSE(shake->active());
    EXPECT_NEAR(dimFlash->main.startColor.w, glow.w * Explosion::kReducedFlash, 1e-6f);
    EXPECT_NEAR(dimWave->color.w, glow.w * Explosion::kReducedFlash, 1e-6f);
    EXPECT_EQ(dimPuff->main.startColor, smoke);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(shake->offset(1.0f), glm::vec2(0.0f));
        ts.step();
    }

    setReducedFlashes(false);
    const auto [flash, puff, wave] = blast();
    EXPECT_TRUE(shake->active());
    EXPECT_EQ(flash->main.startColor, glow);
    EXPECT_EQ(wave->color.x, glow.x);
}

}  // namespace
}  // namespace orbiclast
