#include <nlohmann/json.hpp>

#include "game/GameSceneFixture.h"
#include "platform/Camera.h"
#include "scenes/StateDump.h"
#include "tools/Explosion.h"

namespace orbiclast {
namespace {

class BlastShake : public test::GameSceneFixture {
protected:
    bool shaking() {
        return nlohmann::json::parse(dumpGameState(t.scene()))["camera"]["shaking"].get<bool>();
    }
};

// A blast in the game sways the picture for a moment (the dump says so), then the view is
// framed exactly as before.
TEST_F(BlastShake, ABlastSwaysTheViewBrieflyAndTheFramingComesBack) {
    Camera* camera = Camera::main(t.scene());
    t.step(2);
    const glm::vec2 still = camera->lensShift;
    EXPECT_FALSE(shaking());
    GameObject* blast = t.scene().createObject("blast");
    blast->transform().setPosition({0.0f, 0.0f, -2.0f});
    blast->addComponent<Explosion>()->playSound = false;
    t.step(2);
    EXPECT_TRUE(shaking());
    EXPECT_NE(camera->lensShift, still);
    t.simulate(1.0f);
    EXPECT_FALSE(shaking());
    EXPECT_EQ(camera->lensShift, still);
}

}  // namespace
}  // namespace orbiclast
