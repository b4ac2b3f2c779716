/*
 * Fires real bomb objects at the planet in a simulated game scene and looks at their state
 * afterwards. The fixture's launch helper places a bomb, gives it a target and sets it moving;
 * each test then advances the simulation and asks the bomb whether it arrived. Bombs are held
 * through Ref, which is tested before use.
 */
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <vector>

#include "assets/ToolList.h"
#include "game/GameSceneFixture.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "tools/Bomb.h"

namespace orbiclast {
namespace {

// The bomb tool's own projectile against the game's planet collider.
class BombFlight : public test::GameSceneFixture {
protected:
    Bomb* launch(const glm::vec3& from, const glm::vec3& target) {
        // Built on the first launch and reused by later ones, so 160 bombs share one template.
        static const TemplateRef bomb = [] {
            const GameTool& tool =
                gameTools()[static_cast<size_t>(EffectsController::ToolType::BOMB)];
            return tool.makeTemplate(assets());
        }();
        GameObject* o = t.scene().instantiate(*bomb);
        o->transform().setPosition(from);
        auto* b = o->getComponent<Bomb>();
        b->setTargetLocation(target);
        b->startMove();
        return b;
    }
};

TEST_F(BombFlight, EveryBombAimedAtThePlanetArrivesWhateverItsPath) {
    // Bombs from all round the planet, aimed at points spread over the visible cap, so their
    // paths meet the surface at every phase of a physics step.
    std::vector<Ref<Bomb>> bombs;
    // The golden angle, about 2.4 radians. Turning by it at each step spreads the directions
    // evenly round the sphere without lining them up in columns.
    const float golden = glm::pi<float>() * (3.0f - std::sqrt(5.0f));
    constexpr int kCount = 160;
    for (int i = 0; i < kCount; ++i) {
        // The half step keeps y between -0.99375 and 0.99375, so no direction sits exactly on a
        // pole.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kCount;
        const float r = std::sqrt(1.0f - y * y);
        const glm::vec3 dir(r * std::cos(golden * i), y, r * std::sin(golden * i));
        const glm::vec3 side = glm::normalize(glm::cross(dir, glm::vec3(0.3f, 1.0f, 0.1f)));
        // The sideways shift goes through 0, 0.0875, 0.175, 0.2625 and 0.35, then the result is
        // scaled back to a distance of 1.2 from the centre.
        const glm::vec3 aim = 1.2f * glm::normalize(dir + side * (0.35f * (i % 5) / 4.0f));
        bombs.emplace_back(launch(dir * (4.0f + 0.013f * static_cast<float>(i % 9)), aim));
    }
    t.simulate(1.5f);
    int arrived = 0;
    for (const Ref<Bomb>& b : bombs) {
        if (b && b->arrived()) ++arrived;
    }
    EXPECT_EQ(arrived, kCount) << "bombs passed through the planet";
}

TEST_F(BombFlight, ASpentBombIsBlackenedAndItsFuseOut) {
    const Ref<Bomb> bomb(launch({0.0f, 0.0f, -4.5f}, {0.0f, 0.0f, 0.0f}));
    GameObject& o = bomb->gameObject();
    auto fuseLit = [&] {
        for (ParticleSystem* p : o.getComponentsInChildren<ParticleSystem>()) {
            if (p->isEmitting()) return true;
        }
        return false;
    };
    t.step(3);
    EXPECT_TRUE(fuseLit());
    const MaterialRef flying = o.getComponent<MeshRenderer>()->sharedMaterial();
    t.simulate(1.5f);
    ASSERT_TRUE(bomb && bomb->arrived());
    EXPECT_FALSE(fuseLit());
    const MaterialRef spent = o.getComponent<MeshRenderer>()->sharedMaterial();
    // It has to be a second material: if the flying one were recoloured in place, both colours
    // read below would be the same.
    ASSERT_NE(spent, flying);
    const glm::vec4 c = spent->color();
    EXPECT_LT(c.x + c.y + c.z, flying->color().x + flying->color().y + flying->color().z);
}

}  // namespace
}  // namespace orbiclast
