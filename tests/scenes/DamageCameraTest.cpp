/*
 * Checks that the damage camera and the marker map agree on one plane. The map takes a texture
 * coordinate to the place where a marker is put, and is compared with the placement formulas
 * written out separately here; the camera's view corners are compared with the plane's bounds.
 * Camera texture and map both reach the shaders as globals, which create() sets and applyQuality()
 * updates.
 */
#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Layers.h"
#include "platform/Shader.h"
#include "scenes/DamageCamera.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

// A map holds the scale in x and y and the offset in z and w.
glm::vec2 plane(const glm::vec4& map, glm::vec2 uv) {
    return {uv.x * map.x + map.z, uv.y * map.y + map.w};
}

// The marker placement formulas, written out as the tools compute them.
glm::vec2 markerPoint(glm::vec2 uv, const std::string& quality) {
    // High quality leaves a margin of 0.015 at each side: u = 0.015 gives -2.28 and u = 0.985
    // gives 2.28.
    if (quality == "high") {
        return {(uv.x - 0.015f) * (4.56f / 0.97f) - 2.28f, (uv.y - 0.015f) * (4.4f / 0.97f) - 2.2f};
    }
    return {uv.x * 4.56f - 2.28f + 0.05f, uv.y * 4.4f - 2.2f - 0.05f};
}

TEST(DamageCamera, MarkerMapIsTheMarkerPlacementForBothQualities) {
    const glm::vec2 samples[] = {{0, 0}, {0.5f, 0.5f}, {0.015f, 0.985f}, {0.3f, 0.8f}, {1, 1}};
    // "High" is not "high": with the capital both sides must use the other formula.
    for (const char* quality : {"high", "low", "High"}) {
        const glm::vec4 map = DamageCamera::markerMap(quality);
        for (const glm::vec2 uv : samples) {
            const glm::vec2 expected = markerPoint(uv, quality);
            const glm::vec2 got = plane(map, uv);
            EXPECT_NEAR(got.x, expected.x, 1e-5f) << quality << " u=" << uv.x;
            EXPECT_NEAR(got.y, expected.y, 1e-5f) << quality << " v=" << uv.y;
        }
    }
    // Plain numbers, independent of markerPoint: -2.28 + 0.05 and -2.2 - 0.05.
    const glm::vec2 corner = plane(DamageCamera::markerMap("low"), {0, 0});
    EXPECT_NEAR(corner.x, -2.23f, 1e-5f);
    EXPECT_NEAR(corner.y, -2.25f, 1e-5f);
}

TEST(DamageCamera, SeesOnlyTheMarkerLayerAndCoversThePlane) {
    test::TestScene ts;
    Camera* cam = DamageCamera::create(ts.scene());
    ASSERT_NE(cam, nullptr);
    EXPECT_TRUE(cam->seesLayer(Layers::nameToLayer("deformation")));
    EXPECT_FALSE(cam->seesLayer(Layers::kDefault));
    ASSERT_NE(cam->targetTexture, nullptr);
    // The view's corners are the plane's corners.
    const glm::vec3 lo = cam->viewportToWorldPoint({0, 0, 10});
    const glm::vec3 hi = cam->viewportToWorldPoint({1, 1, 10});
    EXPECT_NEAR(lo.x, DamageCamera::kMinX, 1e-4f);
    EXPECT_NEAR(lo.y, DamageCamera::kMinY, 1e-4f);
    EXPECT_NEAR(hi.x, DamageCamera::kMaxX, 1e-4f);
    EXPECT_NEAR(hi.y, DamageCamera::kMaxY, 1e-4f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-5f);
    EXPECT_EQ(Shader::globals().findTexture("_DamageTex"), cam->targetTexture);
    EXPECT_EQ(*Shader::globals().findVector("_MarkerMap"), DamageCamera::markerMap("high"));
    DamageCamera::applyQuality("low");
    EXPECT_EQ(*Shader::globals().findVector("_MarkerMap"), DamageCamera::markerMap("low"));
}

}  // namespace
}  // namespace orbiclast
