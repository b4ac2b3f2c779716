#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

#include "camera/DetectTouchMovement.h"
#include "camera/SCameraControl.h"
#include "platform/BoxCollider.h"
#include "platform/Camera.h"
#include "platform/PhysicsWorld.h"
#include "platform/SphereCollider.h"
#include "support/ScriptedInput.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

// The game's arrangement: a pivot with the control at the planet's centre, the main camera
// its child at (0.27, 0, -4.5) looking at the centre, the planet "SPlanet" of radius 2, and
// a satellite in view that is not the planet.
class SCameraControlTest : public ::testing::Test {
protected:
    SCameraControlTest() {
        pivot = scene().createObject("CameraPivot");
        control = pivot->addComponent<SCameraControl>();
        GameObject* cam = scene().createObject("Main Camera", &pivot->transform());
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setLocalPosition({0.27f, 0.0f, -4.5f});
        cam->transform().lookAt(glm::vec3(0.0f));
        camera = cam->addComponent<Camera>();
        GameObject* planet = scene().createObject("SPlanet");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        planet->addComponent<SphereCollider>(1.0f);
        GameObject* satellite = scene().createObject("Satellite");
        satellite->transform().setPosition({-2.4f, 1.3f, -1.0f});
        satellite->addComponent<BoxCollider>(glm::vec3(0.4f));
        ts.step();
    }

    Scene& scene() { return ts.scene(); }
    float depth() const { return camera->transform().localPosition().z; }
    glm::vec2 screenOf(const glm::vec3& point) const {
        const glm::vec3 s = camera->worldToScreenPoint(point);
        return {s.x, s.y};
    }
    std::string hitName(glm::vec2 p) {
        const auto hit = PhysicsWorld::of(scene()).raycast(camera->screenPointToRay({p, 0.0f}));
        return hit ? hit->gameObject()->name() : "";
    }
    void expectPivotFacing(float pitch, float yaw) {
        const glm::quat expected = Transform::fromEuler({pitch, yaw, 0.0f});
        EXPECT_GT(std::abs(glm::dot(pivot->transform().rotation(), expected)), 0.999999f);
    }
    void scrollFrames(float amount, int frames) {
        for (int i = 0; i < frames; ++i) {
            input.scroll(amount);
            ts.step();
        }
    }

    test::TestScene ts{0.02f};
    test::ScriptedInput input{ts.engine(), 1280, 720};
    GameObject* pivot = nullptr;
    SCameraControl* control = nullptr;
    Camera* camera = nullptr;
    const glm::vec2 empty{100.0f, 100.0f};
    const glm::vec2 centre{640.0f, 360.0f};
};

TEST_F(SCameraControlTest, MouseDragTurnsEveryFrameByTheOffsetFromThePressPoint) {
    ASSERT_EQ(hitName(empty), "");
    input.press(empty);
    ts.step();
    EXPECT_TRUE(control->pressMovesCamera());
    EXPECT_EQ(control->yaw(), 0.0f);  // the press frame only takes the origin

    // A tenth of the screen right and up: 0.1 x dragSpeed 3 degrees per frame, held or not.
    input.move(empty + glm::vec2(128.0f, 72.0f));
    ts.step();
    EXPECT_NEAR(control->yaw(), 0.3f, 1e-5f);
    EXPECT_NEAR(control->pitch(), -0.3f, 1e-5f);
    ts.step(4);
    EXPECT_NEAR(control->yaw(), 1.5f, 1e-5f);
    EXPECT_NEAR(control->pitch(), -1.5f, 1e-5f);
    expectPivotFacing(control->pitch(), control->yaw());

    input.release(empty);
    ts.step(3);
    EXPECT_NEAR(control->yaw(), 1.5f, 1e-5f);
}

TEST_F(SCameraControlTest, APressThatBeginsOnThePlanetBelongsToTheWeapons) {
    struct Case {
        const char* target;
        glm::vec2 at;
        bool turns;
    };
    const Case cases[] = {
        {"SPlanet", centre, false},
        {"Satellite", screenOf({-2.4f, 1.3f, -1.0f}), true},
        {"", empty, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(hitName(c.at), c.target);
        const float yaw = control->yaw();
        input.press(c.at);
        ts.step();
        EXPECT_EQ(control->pressMovesCamera(), c.turns) << c.target;
        input.move(c.at + glm::vec2(64.0f, 0.0f));
        ts.step(3);
        EXPECT_EQ(control->yaw() != yaw, c.turns) << c.target << " by mouse";
        input.release(c.at);
        ts.step();

        const float yawBefore = control->yaw();
        input.touchBegin(1, c.at);
        ts.step();
        input.touchMove(1, c.at + glm::vec2(20.0f, 0.0f));
        ts.step();
        EXPECT_EQ(control->yaw() != yawBefore, c.turns) << c.target << " by touch";
        input.touchEnd(1, c.at);
        ts.step();
    }
}

TEST_F(SCameraControlTest, PitchStaysStrictlyBetweenThePolesWhileYawFollows) {
    struct Step {
        float xDrag, yDrag;
        float yaw, pitch;  // after the call
    };
    const Step steps[] = {
        {0.0f, -89.5f, 0.0f, 89.5f},    {3.0f, -0.5f, 3.0f, 89.5f},  // 90 is refused
        {0.0f, 179.0f, 3.0f, -89.5f},   {1.0f, 0.5f, 4.0f, -89.5f},  // -90 too
        {0.0f, -1000.0f, 4.0f, -89.5f}, {-4.0f, -89.5f, 0.0f, 0.0f},
    };
    for (const Step& s : steps) {
        control->rotateCamera(s.xDrag, s.yDrag);
        EXPECT_FLOAT_EQ(control->yaw(), s.yaw);
        EXPECT_FLOAT_EQ(control->pitch(), s.pitch);
        expectPivotFacing(s.pitch, s.yaw);
    }

    // A long drag up never tips the view over the pole; yaw goes on.
    input.press(empty);
    ts.step();
    input.move(empty + glm::vec2(64.0f, -600.0f));
    ts.step(60);
    EXPECT_GT(control->pitch(), 80.0f);
    EXPECT_LT(control->pitch(), 90.0f);
    const float pitch = control->pitch();
    const float yaw = control->yaw();
    ts.step(5);
    EXPECT_EQ(control->pitch(), pitch);
    EXPECT_GT(control->yaw(), yaw);
    // The camera still looks at the planet's centre.
    const glm::vec3 toCentre = glm::normalize(-camera->transform().position());
    EXPECT_GT(glm::dot(camera->forward(), toCentre), 0.99f);
}

TEST_F(SCameraControlTest, WheelStepsTheTargetByHalfWithinTheLimitsAndTheCameraEases) {
    EXPECT_FLOAT_EQ(control->targetDepth(), -4.5f);
    scrollFrames(1.0f, 1);
    EXPECT_FLOAT_EQ(control->targetDepth(), -4.0f);
    EXPECT_FLOAT_EQ(depth(), -4.5f);  // the easing ran before the wheel was read
    ts.step();                        // eases at zoomSpeed 3: 0.06 per 0.02 s frame
    EXPECT_NEAR(depth(), -4.44f, 1e-5f);
    scrollFrames(1.0f, 10);
    EXPECT_FLOAT_EQ(control->targetDepth(), -2.0f);  // nearest
    ts.simulate(2.0f);
    EXPECT_LE(std::abs(depth() + 2.0f), 0.2f);
    const float settled = depth();
    ts.step(10);
    EXPECT_EQ(depth(), settled);  // within the dead band nothing moves
    scrollFrames(-3.0f, 20);
    EXPECT_FLOAT_EQ(control->targetDepth(), -7.0f);  // farthest
    EXPECT_NEAR(camera->transform().localPosition().x, 0.27f, 1e-6f);
}

TEST_F(SCameraControlTest, SetCameraPositionMovesAtOnceAndTheNewLimitsApply) {
    control->setCameraPosition({0.27f, -1.5f, -6.5f}, -4.0f, -9.0f);
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0.27f, -1.5f, -6.5f));
    EXPECT_FLOAT_EQ(control->targetDepth(), -6.5f);
    ts.step(10);
    EXPECT_EQ(camera->transform().localPosition(), glm::vec3(0.27f, -1.5f, -6.5f));
    scrollFrames(1.0f, 10);
    EXPECT_FLOAT_EQ(control->targetDepth(), -4.0f);
    scrollFrames(-1.0f, 20);
    EXPECT_FLOAT_EQ(control->targetDepth(), -9.0f);
}

TEST_F(SCameraControlTest, PinchSetsTheTargetFromTheDistanceChangeAndNeverOrbits) {
    // On empty space below the planet, so a press test would let them turn the view.
    input.touchBegin(1, {540.0f, 20.0f});
    input.touchBegin(2, {740.0f, 20.0f});
    ts.step();
    ASSERT_TRUE(control->pressMovesCamera());
    // Apart by 10 pixels in all: the target is one tenth of that nearer than the camera.
    input.touchMove(1, {535.0f, 20.0f});
    input.touchMove(2, {745.0f, 20.0f});
    ts.step();
    EXPECT_FLOAT_EQ(DetectTouchMovement::pinchDistance, 210.0f);
    EXPECT_FLOAT_EQ(DetectTouchMovement::pinchDistanceDelta, 10.0f);
    EXPECT_EQ(DetectTouchMovement::dragDistance, glm::vec2(0.0f));
    EXPECT_NEAR(control->targetDepth(), -4.5f + 1.0f, 1e-5f);
    // Together by far more than the limits allow: clamped at the farthest depth.
    input.touchMove(1, {635.0f, 20.0f});
    input.touchMove(2, {645.0f, 20.0f});
    ts.step();
    EXPECT_FLOAT_EQ(control->targetDepth(), -7.0f);
    // Both fingers moving the same way: no pinch, and still no orbit.
    input.touchMove(1, {735.0f, 30.0f});
    input.touchMove(2, {745.0f, 30.0f});
    ts.step();
    EXPECT_EQ(control->yaw(), 0.0f);
    EXPECT_EQ(control->pitch(), 0.0f);
}

TEST_F(SCameraControlTest, APinchOfTwoPixelsOrLessLeavesTheCameraWhereItIs) {
    input.touchBegin(1, {540.0f, 200.0f});
    input.touchBegin(2, {740.0f, 200.0f});
    ts.step();
    const float start = depth();
    input.touchMove(2, {742.0f, 200.0f});
    ts.step();
    EXPECT_LE(std::abs(control->targetDepth() - start), 0.2f);
    ts.step(10);
    EXPECT_EQ(depth(), start);
}

TEST_F(SCameraControlTest, OneFingerTurnsByItsMovementThisFrame) {
    input.touchBegin(1, empty);
    ts.step();
    input.touchMove(1, empty + glm::vec2(20.0f, 10.0f));
    ts.step();
    EXPECT_FLOAT_EQ(control->yaw(), 3.0f);  // 20 x 1.5 / 10
    EXPECT_FLOAT_EQ(control->pitch(), -1.5f);
    ts.step(3);  // a resting finger turns nothing
    EXPECT_FLOAT_EQ(control->yaw(), 3.0f);
    expectPivotFacing(-1.5f, 3.0f);
}

TEST(DetectTouchMovementTest, MeasuresOneFingerDragsAndTwoFingerPinchesOnly) {
    InputState state;
    Input::setCurrent(&state);
    const auto frame = [&](auto feed) {
        state.beginFrame();
        feed();
        DetectTouchMovement::Calculate();
    };
    frame([&] { state.touchBegin(1, 100, 100); });
    EXPECT_EQ(DetectTouchMovement::dragDistance, glm::vec2(0.0f));  // began, not moved
    frame([&] { state.touchMove(1, 110, 95); });
    EXPECT_EQ(DetectTouchMovement::dragDistance, glm::vec2(10.0f, 5.0f));  // y up
    frame([&] { state.touchBegin(2, 200, 95); });
    EXPECT_EQ(DetectTouchMovement::pinchDistanceDelta, 0.0f);  // neither moved
    EXPECT_EQ(DetectTouchMovement::pinchDistance, 0.0f);
    frame([&] { state.touchMove(2, 150, 95); });
    EXPECT_FLOAT_EQ(DetectTouchMovement::pinchDistance, 40.0f);
    EXPECT_FLOAT_EQ(DetectTouchMovement::pinchDistanceDelta, -50.0f);
    frame([&] {
        state.touchBegin(3, 300, 300);
        state.touchMove(1, 0, 0);
    });
    EXPECT_EQ(DetectTouchMovement::pinchDistanceDelta, 0.0f);  // three fingers: nothing
    EXPECT_EQ(DetectTouchMovement::dragDistance, glm::vec2(0.0f));
    Input::setCurrent(nullptr);
}

}  // namespace
}  // namespace orbiclast
