#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/Camera.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

void expectNear(const glm::vec3& actual, const glm::vec3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::setSize(1280, 720); }

    Camera& makeCamera(const CameraDef& def = {}) {
        GameObject* o = ts.scene().createObject("Main Camera");
        o->setTag("MainCamera");
        return *o->addComponent<Camera>(def);
    }

    test::TestScene ts;
};

TEST_F(CameraTest, ScreenPointToRayLooksAlongPlusZWithRightAndUpOnScreen) {
    Camera& cam = makeCamera();
    const Ray centre = cam.screenPointToRay({640, 360, 0});
    expectNear(centre.direction, {0, 0, 1});
    expectNear(centre.origin, {0, 0, cam.nearClipPlane});

    // The right edge of the screen is +x, the top edge +y (left-handed, not mirrored).
    EXPECT_GT(cam.screenPointToRay({1280, 360, 0}).direction.x, 0.5f);
    EXPECT_GT(cam.screenPointToRay({640, 720, 0}).direction.y, 0.4f);
    // Half the vertical field of view up at the top edge.
    const glm::vec3 top = cam.screenPointToRay({640, 720, 0}).direction;
    EXPECT_NEAR(glm::degrees(std::atan2(top.y, top.z)), 30.0f, 1e-3f);
}

TEST_F(CameraTest, TurnedCameraCastsAlongItsForward) {
    Camera& cam = makeCamera();
    cam.transform().setPosition({0.27f, 0.0f, -4.5f});
    cam.transform().setEulerAngles({0, 90, 0});
    expectNear(cam.forward(), {1, 0, 0});
    expectNear(cam.screenPointToRay({640, 360, 0}).direction, {1, 0, 0});
    // Seen looking along +x, the screen's right is -z.
    EXPECT_LT(cam.screenPointToRay({1200, 360, 0}).direction.z, 0.0f);
}

TEST_F(CameraTest, ConversionsRoundTripAndAgreeWithTheProjectionMatrices) {
    CameraDef persp;
    CameraDef ortho;
    ortho.orthographic = true;
    ortho.orthographicSize = 2.2f;
    for (const CameraDef& def : {persp, ortho}) {
        Camera& cam = makeCamera(def);
        cam.transform().setPosition({1, 2, -6});
        cam.transform().setEulerAngles({10, 20, 5});
        const glm::vec3 points[] = {{0, 0, 0}, {1.5f, -0.5f, 2}, {-2, 1, 4}};
        for (const glm::vec3& p : points) {
            const glm::vec3 screen = cam.worldToScreenPoint(p);
            expectNear(cam.screenToWorldPoint(screen), p, 1e-3f);
            const glm::vec3 vp = cam.worldToViewportPoint(p);
            EXPECT_NEAR(vp.z, glm::dot(p - cam.transform().position(), cam.forward()), 1e-4f);
            // The GL matrices put the point at the same place on screen.
            const glm::vec4 clip =
                cam.projectionMatrix() * cam.worldToCameraMatrix() * glm::vec4(p, 1);
            EXPECT_NEAR(clip.x / clip.w, vp.x * 2 - 1, 1e-4f);
            EXPECT_NEAR(clip.y / clip.w, vp.y * 2 - 1, 1e-4f);
            // Points between the clip planes land inside GL's depth range.
            EXPECT_LT(std::abs(clip.z / clip.w), 1.0f);
        }
        cam.gameObject().setTag("Untagged");
    }
}

TEST_F(CameraTest, OrthographicRaysAreParallelAndCoverTheSizeAndAspect) {
    CameraDef def;
    def.orthographic = true;
    def.orthographicSize = 2.2f;
    Camera& cam = makeCamera(def);
    cam.transform().setPosition({0, 0, -10});
    const Ray corner = cam.viewportPointToRay({1, 1, 0});
    expectNear(corner.direction, {0, 0, 1});
    expectNear(cam.viewportToWorldPoint({1, 1, 10}), {2.2f * 1280.0f / 720.0f, 2.2f, 0});
    expectNear(cam.viewportToWorldPoint({0, 0, 10}), {-2.2f * 1280.0f / 720.0f, -2.2f, 0});
}

TEST_F(CameraTest, TargetTextureSetsPixelSizeAndAspect) {
    CameraDef def;
    def.targetTexture = std::make_shared<RenderTexture>(1140, 1100);
    Camera& cam = makeCamera(def);
    EXPECT_EQ(cam.pixelWidth(), 1140);
    EXPECT_EQ(cam.pixelHeight(), 1100);
    EXPECT_FLOAT_EQ(cam.aspect(), 4.56f / 4.4f);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    GameObject* untagged = ts.scene().createObject("Other");
    untagged->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr);

    Camera& first = makeCamera();
    Camera& second = makeCamera();
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, SortModeDefaultFollowsProjection) {
    Camera& cam = makeCamera();
    EXPECT_EQ(cam.effectiveSortMode(), TransparencySortMode::Perspective);
    cam.transparencySortMode = TransparencySortMode::Orthographic;
    EXPECT_EQ(cam.effectiveSortMode(), TransparencySortMode::Orthographic);
    cam.transparencySortMode = TransparencySortMode::Default;
    cam.orthographic = true;
    EXPECT_EQ(cam.effectiveSortMode(), TransparencySortMode::Orthographic);
}

TEST_F(CameraTest, TextureCamerasDrawBeforeScreenCamerasThenByDepth) {
    CameraDef late;
    late.depth = 5;
    CameraDef early;
    early.depth = -1;
    CameraDef toTexture;
    toTexture.depth = 50;
    toTexture.targetTexture = std::make_shared<RenderTexture>(64, 64);
    Camera& a = makeCamera(late);
    Camera& b = makeCamera(early);
    Camera& c = makeCamera(toTexture);
    const auto order = Camera::allCameras(ts.scene());
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], &c);
    EXPECT_EQ(order[1], &b);
    EXPECT_EQ(order[2], &a);
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    CameraDef def;
    def.cullingMask = 1u << 8;
    Camera& cam = makeCamera(def);
    EXPECT_TRUE(cam.seesLayer(8));
    EXPECT_FALSE(cam.seesLayer(0));
    EXPECT_FALSE(cam.seesLayer(-1));
    EXPECT_FALSE(cam.seesLayer(40));
}

}  // namespace
}  // namespace orbiclast
