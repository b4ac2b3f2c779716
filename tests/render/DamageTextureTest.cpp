#include "deformation/DamageMarkers.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "render/RenderFixture.h"
#include "scenes/DamageCamera.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

// The marker placement for a hit's texture coordinate, as the tools compute it.
glm::vec2 markerPoint(glm::vec2 uv, const std::string& quality) {
    if (quality == "high") {
        return {(uv.x - 0.015f) * (4.56f / 0.97f) - 2.28f, (uv.y - 0.015f) * (4.4f / 0.97f) - 2.2f};
    }
    return {uv.x * 4.56f - 2.28f + 0.05f, uv.y * 4.4f - 2.2f - 0.05f};
}

class DamageTexture : public test::RenderFixture,
                      public ::testing::WithParamInterface<const char*> {
protected:
    void build(const std::string& quality) {
        CameraDef def;
        def.cullingMask = ~Layers::mask(EffectsController::kDeformationLayer);
        camera = &mainCamera({0, 0, -8}, def);
        damageCamera = DamageCamera::create(ts.scene());
        DamageCamera::applyQuality(quality);
        GameObject* sun = ts.scene().createObject("Sun");
        sun->transform().lookAt({0, 0, 1});  // shining from the camera
        sun->addComponent<Light>();

        auto planet = std::make_shared<Material>("Planet");
        planet->setTexture("Planet_texture",
                           std::make_shared<Texture2D>(4, 4, glm::u8vec4(230, 230, 230, 255)));
        GameObject* p = meshObject("SPlanet", uvSphere(1.0f, 96, 48), planet);
        p->transform().setLocalScale({2, 2, 2});
    }

    GameObject* marker(glm::vec2 at, float size = 0.16f) {
        GameObject* m =
            meshObject("dmg_prefab(Clone)", quad(-glm::vec2(size / 2), glm::vec2(size / 2)),
                       colored("Sprites/Default", {0.05f, 0.02f, 0.0f, 1.0f}));
        m->transform().setPosition({at.x, at.y, 0});
        m->setLayer(EffectsController::kDeformationLayer);
        return m;
    }

    Camera* camera = nullptr;
    Camera* damageCamera = nullptr;
};

TEST_P(DamageTexture, AMarkerAtTheMappedPointDarkensTheSurfaceWithThatTextureCoordinate) {
    const std::string quality = GetParam();
    build(quality);
    const glm::vec2 hit(0.55f, 0.6f);
    const glm::vec2 elsewhere(0.44f, 0.42f);
    const glm::vec2 m = markerPoint(hit, quality);
    marker(m);
    marker({2.2f, -2.1f})->getComponent<MeshRenderer>()->sharedMaterial()->setColor({1, 1, 1, 1});
    const auto shot = frames(2);
    keep(*shot, quality);

    const glm::vec3 hitPixel = camera->worldToScreenPoint(surfaceDirection(hit) * 2.0f);
    const glm::vec3 otherPixel = camera->worldToScreenPoint(surfaceDirection(elsewhere) * 2.0f);
    EXPECT_LT(brightness(at(*shot, hitPixel)), 0.15f) << "marker shows at the hit";
    EXPECT_GT(brightness(at(*shot, otherPixel)), 0.5f) << "the rest of the surface is untouched";
    // Markers are seen only through the planet: the main camera leaves their layer out.
    EXPECT_LT(brightness(at(*shot, camera->worldToScreenPoint({2.2f, -2.1f, 0}))), 0.3f);

    // In the damage texture the marker covers the texel of its plane point, and nothing else
    // is drawn there.
    const auto damage = renderer->readRenderTexture(damageCamera->targetTexture);
    ASSERT_NE(damage, nullptr);
    keep(*damage, quality + "-damage");
    const float tx = (m.x - DamageCamera::kMinX) / (DamageCamera::kMaxX - DamageCamera::kMinX);
    const float ty = (m.y - DamageCamera::kMinY) / (DamageCamera::kMaxY - DamageCamera::kMinY);
    const glm::vec4 texel = damage->getPixel(static_cast<int>(tx * damage->width()),
                                             static_cast<int>(ty * damage->height()));
    EXPECT_GT(texel.w, 0.95f);
    EXPECT_EQ(damage->getPixel32(5, 5).w, 0);
}

TEST_P(DamageTexture, GreenVertexColourGlowsAsExposedCore) {
    build(GetParam());
    Mesh& mesh = *ts.scene().find("SPlanet")->getComponent<MeshFilter>()->sharedMesh();
    std::vector<glm::vec4> colors(mesh.vertexCount(), glm::vec4(1, 0, 0, 1));
    for (size_t i = 0; i < colors.size(); ++i) {
        if (mesh.vertices()[i].x > 0.3f) colors[i] = {0, 1, 0, 1};  // the east side is core
    }
    mesh.setColors(colors);
    const auto shot = frames(1);
    const glm::vec4 core =
        at(*shot, camera->worldToScreenPoint(surfaceDirection({0.65f, 0.5f}) * 2.0f));
    const glm::vec4 crust =
        at(*shot, camera->worldToScreenPoint(surfaceDirection({0.35f, 0.5f}) * 2.0f));
    EXPECT_GT(core.x, core.z + 0.4f) << "hot orange";
    EXPECT_LT(std::abs(crust.x - crust.z), 0.1f) << "grey texture unchanged";
}

// A blast mark's footprint in the damage texture, read back as lengths on the globe: its
// east-west extent times the cosine of its latitude against its north-south extent. A
// sprite's round quad covers twice the degrees of longitude that it does of latitude.
TEST_P(DamageTexture, BlastMarksLieRoundOnTheGlobeAtAnyLatitude) {
    const std::string quality = GetParam();
    build(quality);
    const float latitudes[] = {0.0f, 35.0f, 60.0f, -50.0f};
    std::vector<glm::vec2> centres;
    for (size_t i = 0; i < std::size(latitudes); ++i) {
        const glm::vec2 uv(0.2f + 0.2f * static_cast<float>(i), (latitudes[i] + 90.0f) / 180.0f);
        centres.push_back(markerPoint(uv, quality));
        GameObject* m = marker(centres.back());
        m->getComponent<MeshRenderer>()->setSharedMaterial(
            colored("Marker/Round", {0.05f, 0.02f, 0.0f, 1.0f}));
    }
    frames(2);
    const auto damage = renderer->readRenderTexture(damageCamera->targetTexture);
    ASSERT_NE(damage, nullptr);
    keep(*damage, quality);

    const float planeW = DamageCamera::kMaxX - DamageCamera::kMinX;
    const float planeH = DamageCamera::kMaxY - DamageCamera::kMinY;
    const glm::vec4 map = DamageMarkers::markerMap(quality);
    for (size_t i = 0; i < centres.size(); ++i) {
        SCOPED_TRACE("latitude " + std::to_string(latitudes[i]));
        const int cx = static_cast<int>((centres[i].x - DamageCamera::kMinX) / planeW *
                                        static_cast<float>(damage->width()));
        const int cy = static_cast<int>((centres[i].y - DamageCamera::kMinY) / planeH *
                                        static_cast<float>(damage->height()));
        // Covered texels along the row and the column through the centre.
        auto run = [&](int dx, int dy) {
            int n = 0;
            for (int x = cx, y = cy; x >= 0 && y >= 0 && x < damage->width() &&
                                     y < damage->height() && damage->getPixel(x, y).w > 0.5f;
                 x += dx, y += dy) {
                ++n;
            }
            return n;
        };
        const float wide = static_cast<float>(run(1, 0) + run(-1, 0) - 1) * planeW /
                           static_cast<float>(damage->width());
        const float tall = static_cast<float>(run(0, 1) + run(0, -1) - 1) * planeH /
                           static_cast<float>(damage->height());
        ASSERT_GT(tall, 0.0f) << "the mark is drawn";
        const float eastWest = wide / map.x * 360.0f * std::cos(glm::radians(latitudes[i]));
        const float northSouth = tall / map.y * 180.0f;
        EXPECT_NEAR(eastWest / northSouth, 1.0f, 0.15f);
    }
}

INSTANTIATE_TEST_SUITE_P(BothQualities, DamageTexture, ::testing::Values("high", "low"));

}  // namespace
}  // namespace orbiclast
