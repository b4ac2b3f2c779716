#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/BoxCollider.h"
#include "platform/Collision.h"
#include "platform/MeshCollider.h"
#include "platform/Ref.h"
#include "platform/Rigidbody.h"
#include "platform/SphereCollider.h"
#include "platform/Time.h"
#include "support/TestScene.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

// Records the contacts its object hears of as "<label> trigger <other>" / "... collision ...".
class ContactLog : public Component {
public:
    ContactLog(std::vector<std::string>* log, std::string label)
        : log_(log), label_(std::move(label)) {}
    void onTriggerEnter(Collider& other) override {
        log_->push_back(label_ + " trigger " + other.gameObject().name());
        if (destroySelfOnTrigger) scene().destroy(&gameObject());
    }
    void onCollisionEnter(const Collision& c) override {
        log_->push_back(label_ + " collision " + c.gameObject()->name());
        lastCollision = c;
    }
    bool destroySelfOnTrigger = false;
    Collision lastCollision;

private:
    std::vector<std::string>* log_;
    std::string label_;
};

class ContactTest : public ::testing::Test {
protected:
    Scene& scene() { return ts.scene(); }
    test::TestScene ts{0.02f};
    std::vector<std::string> log;
};

TEST_F(ContactTest, TriggerEnterOncePerOverlapStartOnEveryComponentOfBothObjects) {
    GameObject* wall = scene().createObject("wall");
    wall->addComponent<BoxCollider>(glm::vec3(1.0f));
    wall->addComponent<ContactLog>(&log, "wall");
    wall->addComponent<ContactLog>(&log, "wall2");

    GameObject* probe = scene().createObject("probe");
    probe->transform().setPosition({5, 0, 0});
    probe->addComponent<SphereCollider>(0.25f)->isTrigger = true;
    probe->addComponent<ContactLog>(&log, "probe");

    ts.step(3);
    EXPECT_TRUE(log.empty());

    probe->transform().setPosition({0.5f, 0, 0});  // moved by its transform, no body
    ts.step(5);
    EXPECT_EQ(log, (std::vector<std::string>{"wall trigger probe", "wall2 trigger probe",
                                             "probe trigger wall"}));

    probe->transform().setPosition({5, 0, 0});
    ts.step(2);
    probe->transform().setPosition({-0.5f, 0, 0});
    ts.step(2);
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(ContactTest, BothSidesHearAContactEvenWhenTheFirstDestroysItsObject) {
    GameObject* planet = scene().createObject("SPlanet");
    planet->transform().setLocalScale(glm::vec3(2.0f));
    planet->addComponent<MeshCollider>()->setSharedMesh(test::makeUvSphere(12, 24));
    planet->addComponent<ContactLog>(&log, "planet");

    GameObject* missile = scene().createObject("missile");
    missile->transform().setPosition({0, 0, -3});
    missile->addComponent<SphereCollider>(0.05f)->isTrigger = true;
    missile->addComponent<ContactLog>(&log, "missile")->destroySelfOnTrigger = true;
    ts.step();

    const Ref<GameObject> alive(missile);
    float lastZ = 0.0f;
    for (int i = 0; i < 100 && alive; ++i) {
        missile->transform().translate({0, 0, 0.02f}, Space::World);
        lastZ = missile->transform().position().z;
        ts.step();
    }
    // The planet joined first, so it hears first; the missile's destruction waits for the
    // end of the frame, and its contact is reported to both sides once.
    EXPECT_EQ(log, (std::vector<std::string>{"planet trigger missile", "missile trigger SPlanet"}));
    EXPECT_EQ(scene().find("missile"), nullptr);
    EXPECT_NEAR(lastZ, -2.0f, 0.1f);
}

TEST_F(ContactTest, FallingBodyReportsOneCollisionAndComesToRestOnTheFloor) {
    GameObject* floor = scene().createObject("floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<BoxCollider>(glm::vec3(10, 1, 10));
    floor->addComponent<ContactLog>(&log, "floor");

    GameObject* ball = scene().createObject("ball");
    ball->transform().setPosition({0, 2, 0});
    ball->addComponent<SphereCollider>(0.5f);
    ball->addComponent<Rigidbody>();
    auto* ballLog = ball->addComponent<ContactLog>(&log, "ball");
    ts.simulate(3.0f);

    EXPECT_EQ(log, (std::vector<std::string>{"floor collision ball", "ball collision floor"}));
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
    ASSERT_FALSE(ballLog->lastCollision.contacts.empty());
    EXPECT_GT(ballLog->lastCollision.contacts[0].normal.y, 0.9f);  // from the floor to the ball
    // The floor's velocity relative to the falling ball points up.
    EXPECT_GT(ballLog->lastCollision.relativeVelocity.y, 0.5f);
}

TEST_F(ContactTest, ForceMovesABodyByForceTimesStepOverMass) {
    GameObject* o = scene().createObject("body");
    auto* body = o->addComponent<Rigidbody>();
    body->mass = 2.0f;
    body->useGravity = false;
    scene().flushLifecycle();

    const float dt = Time::kFixedDeltaTime;
    body->addForce({4, 0, 0});
    ts.step();  // one frame of 0.02 s: one fixed step
    EXPECT_NEAR(body->velocity().x, 4.0f * dt / 2.0f, 1e-6f);
    EXPECT_NEAR(o->transform().position().x, 4.0f * dt / 2.0f * dt, 1e-7f);
    ts.step();  // a force acts for one step only
    EXPECT_NEAR(body->velocity().x, 4.0f * dt / 2.0f, 1e-6f);

    body->addForce({0, 0, 6}, ForceMode::Impulse);
    EXPECT_NEAR(body->velocity().z, 3.0f, 1e-6f);
    body->addForce({0, 0, 1}, ForceMode::VelocityChange);
    EXPECT_NEAR(body->velocity().z, 4.0f, 1e-6f);

    body->setVelocity({0, 0, 0});
    body->useGravity = true;
    ts.step();
    EXPECT_NEAR(body->velocity().y, -9.81f * dt, 1e-5f);

    body->isKinematic = true;
    o->transform().setPosition({7, 7, 7});
    ts.step(3);
    EXPECT_EQ(o->transform().position(), glm::vec3(7, 7, 7));
}

TEST_F(ContactTest, DragSlowsAsOneOverOnePlusDragTimesStep) {
    GameObject* o = scene().createObject("body");
    auto* body = o->addComponent<Rigidbody>();
    body->useGravity = false;
    body->drag = 5.0f;
    body->setVelocity({1, 0, 0});
    ts.step();
    EXPECT_NEAR(body->velocity().x, 1.0f / (1.0f + 5.0f * Time::kFixedDeltaTime), 1e-4f);
}

}  // namespace
}  // namespace orbiclast
