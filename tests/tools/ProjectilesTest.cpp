#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/Log.h"
#include "tools/ToolScene.h"
#include "tools/WeaponMultiplier.h"

namespace orbiclast {
namespace {

size_t logCount(const std::string& line) {
    const auto lines = Log::lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

class ProjectilesTest : public ::testing::Test {
protected:
    Scene& scene() { return ts.scene(); }

    Missile* missileAt(const glm::vec3& from, const glm::vec3& to) {
        GameObject* o = scene().instantiate(*missileTemplate);
        o->transform().setPosition(from);
        auto* m = o->getComponent<Missile>();
        m->setTargetLocation(to);
        m->startMove();
        return m;
    }

    test::TestScene ts{0.02f};
    TemplateRef missileTemplate = makeTemplate("missile", [](GameObject& o) {
        o.addComponent<SphereCollider>(0.05f)->isTrigger = true;
        o.addComponent<Missile>();
    });
};

TEST_F(ProjectilesTest, MissileFliesOneUnitPerSecondFacingItsTargetAndOnPastIt) {
    GameObject* o = scene().createObject("missile");
    auto* m = o->addComponent<Missile>();
    m->setTargetLocation({0.0f, 0.0f, 1.5f});
    EXPECT_LT(glm::distance(o->transform().forward(), glm::vec3(0, 0, 1)), 1e-6f);
    EXPECT_LT(glm::distance(m->direction, glm::vec3(0, 0, 1)), 1e-6f);
    ts.step(10);  // not started: it waits
    EXPECT_EQ(o->transform().position(), glm::vec3(0.0f));

    m->startMove();
    const glm::quat aimed = o->transform().rotation();
    ts.step(74);
    EXPECT_NEAR(glm::distance(o->transform().position(), m->targetLocation), 0.02f, 1e-4f);
    EXPECT_EQ(o->transform().rotation(), aimed);
    Log::clearLines();
    ts.step();  // 1.5 s of flight: exactly on the target
    EXPECT_LT(glm::distance(o->transform().position(), m->targetLocation), 1e-5f);
    EXPECT_FALSE(m->passedTarget());
    EXPECT_EQ(logCount("missile stopped"), 0u);
    // On along its direction at the same speed; the target is reported once, as it leaves.
    ts.step(4);
    EXPECT_EQ(logCount("missile stopped"), 1u);
    EXPECT_TRUE(m->passedTarget());
    EXPECT_LT(glm::distance(o->transform().position(), glm::vec3(0.0f, 0.0f, 1.58f)), 1e-4f);
    EXPECT_EQ(o->transform().rotation(), aimed);
}

TEST_F(ProjectilesTest, ProjectilesThatTouchNothingAreGoneTenSecondsAfterLaunch) {
    TemplateRef bombTemplate = makeTemplate("Bomb", [](GameObject& o) {
        o.addComponent<SphereCollider>(0.05f)->isTrigger = true;
        o.addComponent<Rigidbody>()->useGravity = false;
        // Slow enough to stay near the planet for all ten seconds.
        o.addComponent<Bomb>()->speed = 30.0f;
    });
    struct Case {
        const char* what;
        bool bomb;
        glm::vec3 target;
    };
    for (const Case& c : {Case{"missile short of a far target", false, {0, 0, 100}},
                          Case{"missile past its target", false, {0, 0, 1}},
                          Case{"missile aimed at where it is", false, {0, 0, 0}},
                          Case{"bomb into empty space", true, {0, 0, 1}}}) {
        test::TestScene t(0.02f);
        GameObject* o = t.scene().instantiate(c.bomb ? *bombTemplate : *missileTemplate);
        const Ref<GameObject> alive(o);
        t.step(5);  // idle ones wait for their launch
        if (c.bomb) {
            o->getComponent<Bomb>()->setTargetLocation(c.target);
            o->getComponent<Bomb>()->startMove();
        } else {
            o->getComponent<Missile>()->setTargetLocation(c.target);
            o->getComponent<Missile>()->startMove();
        }
        t.simulate(9.9f);
        EXPECT_TRUE(alive) << c.what;
        t.simulate(0.2f);
        EXPECT_FALSE(alive) << c.what;
    }
}

TEST_F(ProjectilesTest, ABombThatMissesIsGoneOnceFarFromThePlanet) {
    TemplateRef bombTemplate = makeTemplate("Bomb", [](GameObject& o) {
        o.addComponent<SphereCollider>(0.05f)->isTrigger = true;
        o.addComponent<Rigidbody>()->useGravity = false;
        o.addComponent<Bomb>();  // 6 units per second
    });
    test::TestScene t(0.02f);
    GameObject* o = t.scene().instantiate(*bombTemplate);
    o->transform().setPosition({0.0f, 0.0f, -5.0f});
    const Ref<GameObject> alive(o);
    t.step(2);
    o->getComponent<Bomb>()->setTargetLocation({0.0f, 1.0f, -10.0f});
    o->getComponent<Bomb>()->startMove();
    float gone = 0.0f;
    while (alive && gone < 10.0f) {
        EXPECT_LE(glm::length(o->transform().position()), Bomb::kFarDistance + 0.2f);
        t.simulate(0.1f);
        gone += 0.1f;
    }
    EXPECT_FALSE(alive);
    EXPECT_LT(gone, 4.0f) << "removed by distance, long before its ten seconds";
}

TEST_F(ProjectilesTest, MissilesPassThroughEachOtherAndEndOnAnythingElse) {
    const Ref<Missile> a = missileAt({-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    const Ref<Missile> b = missileAt({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    ts.simulate(2.1f);
    ASSERT_TRUE(a && b);  // through each other and on past their targets
    EXPECT_LT(glm::distance(a->transform().position(), glm::vec3(1.1f, 0, 0)), 1e-4f);
    EXPECT_LT(glm::distance(b->transform().position(), glm::vec3(-1.1f, 0, 0)), 1e-4f);

    // The multiplier logs what touches it, by trigger and by collision; the missile ends.
    GameObject* target = scene().createObject("multiplier");
    target->transform().setPosition({0.0f, 0.0f, 3.0f});
    target->addComponent<BoxCollider>(glm::vec3(0.5f));
    target->addComponent<WeaponMultiplier>();
    Log::clearLines();
    const Ref<Missile> c = missileAt({0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 4.0f});
    ts.simulate(1.0f);
    EXPECT_FALSE(c);
    EXPECT_EQ(logCount("missile(Clone)"), 1u);

    GameObject* ball = scene().createObject("ball");
    ball->transform().setPosition({0.0f, 4.0f, 3.0f});
    ball->addComponent<SphereCollider>(0.2f);
    ball->addComponent<Rigidbody>();
    ts.simulate(1.5f);
    EXPECT_EQ(logCount("ball"), 1u);
}

TEST_F(ProjectilesTest, DissapearingObjectGoesOnTheFirstFrameItsLifetimeIsReached) {
    struct Case {
        float lifetime;  // < 0: the default
        float dt;
    };
    for (const Case& c : {Case{-1.0f, 0.02f}, Case{0.05f, 0.02f}, Case{0.1f, 0.1f}}) {
        test::TestScene t(c.dt);
        GameObject* o = t.scene().createObject("puff");
        auto* d = o->addComponent<DissapearingObject>();
        if (c.lifetime >= 0.0f) d->liveDurationSeconds = c.lifetime;
        const float life = d->liveDurationSeconds;
        // The frames it takes, summed the way the component sums them.
        int frames = 0;
        for (float passed = 0.0f; !(life <= passed); passed += c.dt) ++frames;
        const Ref<GameObject> alive(o);
        t.step(frames - 1);
        EXPECT_TRUE(alive) << life;
        t.step();
        EXPECT_FALSE(alive) << life;
        EXPECT_EQ(t.scene().find("puff"), nullptr);
    }
}

TEST_F(ProjectilesTest, ExplosionIsSilentWithoutTheSoundObjects) {
    scene().createObject("smoke")->addComponent<Explosion>();
    ts.step();  // no sound singleton: nothing to play, nothing breaks
    EXPECT_NE(scene().find("smoke"), nullptr);
}

class BombTest : public test::ToolScene {};

TEST_F(BombTest, BombIsPushedOnceStopsOnItsFirstContactWithAFlashAndMakesNoCrater) {
    controller->selectTool("BOMB");
    const std::vector<glm::vec3> before = hole->workingVertices();
    input.press(screenOf(surface({0.1f, 0.2f, -1.0f})));
    ts.step();
    const std::vector<Bomb*> bombs = scene().findObjectsOfType<Bomb>();
    ASSERT_EQ(bombs.size(), 1u);
    const Ref<Bomb> bomb(bombs[0]);
    auto* body = bomb->gameObject().getComponent<Rigidbody>();
    EXPECT_TRUE(bomb->move);
    ts.step();  // the launch force acts over one fixed step: 300 x 0.02 / mass 1
    EXPECT_LT(glm::distance(body->velocity(), bomb->direction * 6.0f), 1e-4f);

    Log::clearLines();
    for (int i = 0; i < 100 && !bomb->arrived(); ++i) ts.step();
    ASSERT_TRUE(bomb->arrived());
    EXPECT_EQ(logCount("collided"), 1u);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    const glm::vec3 rest = bomb->transform().position();
    EXPECT_NEAR(glm::length(rest), 2.0f, 0.2f);  // at the surface
    const Transform* flash = nullptr;
    for (GameObject* root : scene().roots()) {
        if (root->name() == "bomb_flash(Clone)") flash = &root->transform();
    }
    ASSERT_NE(flash, nullptr);
    EXPECT_LT(glm::distance(flash->position(), rest), 1e-5f);

    ts.simulate(1.0f);  // it stays while its flash does, and nothing of a missile impact happened
    ASSERT_TRUE(bomb);
    EXPECT_LT(glm::distance(bomb->transform().position(), rest), 1e-5f);
    EXPECT_EQ(hole->workingVertices(), before);
    EXPECT_EQ(markers->transform().childCount(), 0);
    EXPECT_EQ(chargedHits(), 0);
    EXPECT_EQ(plays(12), 0u);

    // A later contact logs and stops it again, without a second flash.
    bomb->transform().setPosition(rest * 2.0f);
    ts.step(2);
    body->setVelocity({0.0f, 0.0f, 1.0f});
    bomb->transform().setPosition(rest);
    ts.step(2);
    EXPECT_EQ(logCount("collided"), 2u);
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    EXPECT_EQ(objectsNamed("bomb_flash"), 1u);
}

TEST_F(BombTest, ASpentBombIsRemovedOnceItsArrivalEffectIsGone) {
    for (const float effectSeconds : {0.0f, 0.5f}) {
        SCOPED_TRACE(effectSeconds);
        TemplateRef effect;
        if (effectSeconds > 0.0f) {
            effect = makeTemplate("bomb_puff", [=](GameObject& o) {
                o.addComponent<DissapearingObject>()->liveDurationSeconds = effectSeconds;
            });
        }
        controller->toolTemplate(EffectsController::ToolType::BOMB) =
            makeTemplate("Bomb", [=](GameObject& o) {
                o.addComponent<SphereCollider>(0.08f)->isTrigger = true;
                o.addComponent<Rigidbody>()->useGravity = false;
                o.addComponent<Bomb>()->arrivalEffect = effect;
            });
        controller->selectTool("BOMB");
        click(screenOf(surface({0.1f, 0.2f, -1.0f})));
        ASSERT_EQ(count<Bomb>(), 1u);
        const Ref<Bomb> bomb(scene().findObjectsOfType<Bomb>()[0]);
        int frames = 0;
        while (bomb && !bomb->arrived() && frames < 100) {
            ts.step();
            ++frames;
        }
        ASSERT_LT(frames, 100) << "the bomb never arrived";
        if (effectSeconds == 0.0f) {
            EXPECT_FALSE(bomb) << "without an effect it goes in the frame it lands";
        } else {
            const Ref<GameObject> puff(scene().find("bomb_puff(Clone)"));
            ASSERT_TRUE(puff);
            ts.simulate(0.44f);
            EXPECT_TRUE(bomb && puff);
            ts.simulate(0.1f);
            EXPECT_FALSE(puff);
            EXPECT_FALSE(bomb);
        }
        ts.step();
        EXPECT_TRUE(scene().findObjectsOfType<Bomb>(true).empty());
    }
}

TEST_F(BombTest, ExplosionPlaysTheExplosionSoundAsItsObjectStarts) {
    ts.step(20);  // any earlier sounds end
    scene().instantiate(*controller->smokeTemplate);
    EXPECT_EQ(plays(12), 0u);
    ts.step();
    EXPECT_EQ(plays(12), 1u);
    ts.step(5);
    EXPECT_EQ(plays(12), 1u);  // once
}

}  // namespace
}  // namespace orbiclast
