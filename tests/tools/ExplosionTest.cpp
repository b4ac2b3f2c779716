// A blast's place and size when it starts, in the tools' headless scene (planet of radius 2 at
// the origin, camera at (0.27, 0, -4.5)).

#include <glm/geometric.hpp>

#include "platform/ParticleSystem.h"
#include "tools/Explosion.h"
#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

class ExplosionTest : public test::ToolScene {
protected:
    // A blast at `at` with one particle emitter of size 0.1 and speed 0.5.
    Explosion* blast(const glm::vec3& at, float reach, float share) {
        GameObject* o = scene().createObject("blast");
        o->transform().setPosition(at);
        auto* e = o->addComponent<Explosion>();
        e->playSound = false;
        e->shake = 0.0f;
        e->reach = reach;
        e->screenShare = share;
        auto* ps = o->addComponent<ParticleSystem>();
        ps->main.startSize = 0.1f;
        ps->main.startSpeed = 0.5f;
        return e;
    }
};

TEST_F(ExplosionTest, ABlastInsideThePlanetRisesToWhereTheCameraSeesThePit) {
    const glm::vec3 eye = camera->transform().position();
    struct Case {
        const char* name;
        glm::vec3 at;
        bool moves;
    };
    const Case cases[] = {
        {"at the bottom of a deep shaft", {0.1f, 0.2f, -0.6f}, true},
        {"past the centre, seen through the shaft", {0.2f, -0.1f, 0.8f}, true},
        {"over the ground, as a strike on the surface puts it", {0.0f, 0.0f, -2.2f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Explosion* e = blast(c.at, 0.0f, 0.0f);
        ts.step();
        const glm::vec3 p = e->transform().position();
        if (!c.moves) {
            EXPECT_NEAR(glm::distance(p, c.at), 0.0f, 1e-5f);
        } else {
            // A tenth above the surface, on the camera's line to where it was made, on the near
            // side.
            EXPECT_NEAR(glm::length(p), 2.2f, 1e-3f);
            const glm::vec3 line = glm::normalize(c.at - eye);
            const glm::vec3 entry = p / 1.1f;
            EXPECT_NEAR(glm::length(glm::cross(entry - eye, line)), 0.0f, 1e-3f);
            EXPECT_LT(glm::distance(entry, eye), glm::distance(c.at, eye));
        }
        scene().destroy(&e->gameObject());
        ts.step();
    }
}

TEST_F(ExplosionTest, ABlastTooSmallForTheScreenGrowsWithItsParticles) {
    struct Case {
        const char* name;
        float reach;
        float share;
        float growth;
    };
    const Case cases[] = {
        {"no share asked: as built", 0.05f, 0.0f, 1.0f},
        {"already larger than asked", 1.5f, 0.1f, 1.0f},
        {"far too small: four times at most", 0.001f, 0.2f, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Explosion* e = blast({0.0f, 0.0f, -2.2f}, c.reach, c.share);
        ts.step();
        EXPECT_FLOAT_EQ(e->growth(), c.growth);
        EXPECT_FLOAT_EQ(e->transform().localScale().x, c.growth);
        const auto* ps = e->gameObject().getComponent<ParticleSystem>();
        EXPECT_FLOAT_EQ(ps->main.startSize.max, 0.1f * c.growth);
        EXPECT_FLOAT_EQ(ps->main.startSpeed.max, 0.5f * c.growth);
        scene().destroy(&e->gameObject());
        ts.step();
    }
}

TEST_F(ExplosionTest, AGrownBlastSpansTheShareOfTheShorterSide) {
    // As it is built, a ring of 0.25 about the blast spans this many pixels across.
    const glm::vec3 p(0.0f, 0.0f, -2.2f);
    const Camera* view = Camera::main(scene());
    const glm::vec3 a = view->worldToScreenPoint(p);
    const glm::vec3 b = view->worldToScreenPoint(p + view->transform().up() * 0.25f);
    const float built = 2.0f * glm::length(glm::vec2(b - a));
    const float shorter = static_cast<float>(std::min(Screen::width(), Screen::height()));
    ASSERT_LT(built, 0.2f * shorter);
    ASSERT_GT(built * 4.0f, 0.2f * shorter);
    Explosion* e = blast(p, 0.25f, 0.2f);
    ts.step();
    EXPECT_NEAR(e->growth() * built, 0.2f * shorter, 0.5f);
}

}  // namespace
}  // namespace orbiclast
