#include <algorithm>
#include <memory>

#include "assets/GameAssets.h"
#include "assets/PlanetMesh.h"
#include "camera/SCameraControl.h"
#include "planet/SPlanetRenderer.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "render/RenderFixture.h"
#include "render/SmallGameAssets.h"
#include "scenes/GameScene.h"
#include "session/SInitializer.h"
#include "state/GameInstance.h"
#include "support/ScriptedInput.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

// The real game scene drawn in a window: what a player sees.
class GameRender : public test::RenderFixture, public ::testing::WithParamInterface<const char*> {
protected:
    static const GameAssets& assets() { return test::smallGameAssets(); }

    void build(const std::string& quality, int planet = 2) {
        GameInstance& game = GameInstance::getInstance();
        game.quality = quality;
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = planet;
        Services::setAnalytics(std::make_shared<RecordingAnalytics>());
        input = std::make_unique<test::ScriptedInput>(ts.engine(), kWidth, kHeight);
        buildGameScene(ts.scene(), assets());
        frames(1);
        // Clouds would hide the ground these tests look at.
        ts.scene().find("SPlanet")->getComponent<SPlanetRenderer>()->hideClouds();
        camera = Camera::main(ts.scene());
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        input.reset();
        Services::reset();
        RenderFixture::TearDown();
    }

    glm::vec3 pixelOf(float longitude, float latitude) const {
        return camera->worldToScreenPoint(PlanetMesh::worldPoint(longitude, latitude, quality()));
    }
    static PlanetQuality quality() {
        return PlanetMesh::qualityOf(GameInstance::getInstance().quality);
    }
    // A tap on the screen point with the rocket selected, as a player fires one.
    void fireRocketAt(const glm::vec3& target) {
        input->press({target.x, target.y});
        ts.scene().findObjectOfType<EffectsController>()->selectTool("ROCKET");
        frames(1);
        input->release({target.x, target.y});
    }
    static bool isSea(const glm::vec4& c) { return c.z > c.x + 0.08f && c.z > c.y; }

    std::unique_ptr<test::ScriptedInput> input;
    Camera* camera = nullptr;
};

TEST_P(GameRender, EarthFillsTheViewWithLandAndSeaWhereTheyBelong) {
    build(GetParam());
    const auto shot = frames(2);
    keep(*shot, GetParam());
    // The planet covers the centre of the view.
    EXPECT_GT(brightness(at(*shot, {kWidth * 0.5f, kHeight * 0.5f, 0})), 0.1f);
    struct Place {
        const char* name;
        float longitude;
        float latitude;
        bool sea;
    };
    const Place places[] = {
        {"central India", 78.0f, 22.0f, false}, {"Indian Ocean", 80.0f, -20.0f, true},
        {"Bay of Bengal", 88.0f, 14.0f, true},  {"Tibet", 88.0f, 33.0f, false},
        {"Arabian Sea", 64.0f, 14.0f, true},    {"Borneo", 114.0f, 0.5f, false}};
    for (const Place& p : places) {
        const glm::vec3 pixel = pixelOf(p.longitude, p.latitude);
        ASSERT_GT(pixel.z, 0.0f) << p.name;
        EXPECT_EQ(isSea(at(*shot, pixel)), p.sea) << p.name << " at " << pixel.x << "," << pixel.y;
    }
    // Not mirrored: east lies to the right.
    EXPECT_GT(pixelOf(110.0f, 0.0f).x, pixelOf(70.0f, 0.0f).x);
    EXPECT_GT(pixelOf(90.0f, 40.0f).y, pixelOf(90.0f, -40.0f).y);
}

TEST_P(GameRender, HitTextureCoordinatesAndBorderPointsAgreeWithinADegree) {
    build(GetParam());
    frames(1);
    const glm::vec3 eye = camera->transform().position();
    for (float lon : {60.0f, 75.0f, 90.0f, 105.0f, 120.0f}) {
        for (float lat : {-40.0f, -10.0f, 0.0f, 25.0f, 50.0f}) {
            const glm::vec3 surface = PlanetMesh::worldPoint(lon, lat, quality());
            const auto hit = Physics::raycast(Ray(eye, surface - eye));
            ASSERT_TRUE(hit.has_value()) << lon << "," << lat;
            const glm::vec2 lonLat = PlanetMesh::longitudeLatitudeOf(hit->textureCoord);
            EXPECT_NEAR(lonLat.x, lon, 1.0f) << lon << "," << lat;
            EXPECT_NEAR(lonLat.y, lat, 1.0f) << lon << "," << lat;
            // Country borders are drawn on a sphere of radius 2 turned 180 degrees plus the
            // camera pivot's parent yaw (zero here): the same place must be there too.
            const glm::vec3 border = PlanetMesh::borderPoint(lon, lat);
            const float cosAngle = glm::dot(glm::normalize(border), glm::normalize(hit->point));
            EXPECT_GT(cosAngle, std::cos(glm::radians(1.0f))) << lon << "," << lat;
        }
    }
}

TEST_P(GameRender, AMarkerAtTheMappedPointDarkensTheHitSurface) {
    build(GetParam());
    const glm::vec2 uv = PlanetMesh::uvOf(80.0f, -15.0f);
    const glm::vec3 pixel = pixelOf(80.0f, -15.0f);
    const auto before = frames(2);
    auto* tools = ts.scene().findObjectOfType<EffectsController>();
    GameObject* marker = ts.scene().instantiate(*tools->damageMarkerTemplate);
    const glm::vec2 m = EffectsController::mapToTexture(uv, GetParam());
    marker->transform().setPosition({m.x, m.y, 0.0f});
    marker->setLayer(EffectsController::kDeformationLayer);
    marker->transform().setParent(&ts.scene().findWithTag("DamagePrefabParent")->transform());
    const auto after = frames(2);
    keep(*after, GetParam());
    EXPECT_LT(brightness(at(*after, pixel)), brightness(at(*before, pixel)) * 0.6f);
    // Far from the marker the surface is as it was.
    const glm::vec3 elsewhere = pixelOf(100.0f, 20.0f);
    EXPECT_NEAR(brightness(at(*after, elsewhere)), brightness(at(*before, elsewhere)), 0.05f);
}

// The sun stands aside, fixed in the world: the first view is mostly day with the terminator
// across the disc, and an orbit brings the night side into view (once the sun turned with the
// camera and the day side was all one ever saw).
TEST_P(GameRender, TheSunStandsAsideSoAnOrbitRevealsTheNightSide) {
    build(GetParam());
    auto* orbit = ts.scene().find("CameraPivot")->getComponent<SCameraControl>();
    ASSERT_NE(orbit, nullptr);
    // Mean brightness of a patch around the globe's point seen `across` of the radius right of
    // its middle.
    auto patch = [&](const Texture2D& shot, float across) {
        const glm::vec3 point = camera->transform().right() * (2.0f * across);
        const glm::vec3 at0 = camera->worldToScreenPoint(point);
        float sum = 0.0f;
        int n = 0;
        for (int dy = -12; dy <= 12; dy += 4) {
            for (int dx = -12; dx <= 12; dx += 4) {
                sum += brightness(at(shot, at0 + glm::vec3(dx, dy, 0)));
                ++n;
            }
        }
        return sum / static_cast<float>(n);
    };
    const auto first = frames(2);
    keep(*first, std::string(GetParam()) + "-front");
    const float front = patch(*first, 0.0f);
    EXPECT_GT(front, 0.1f) << "the first view is not lit";
    EXPECT_GT(patch(*first, -0.7f), 0.1f) << "the sun's side is not lit";
    EXPECT_LT(patch(*first, 0.8f), 0.5f * patch(*first, -0.7f)) << "no terminator on the disc";
    orbit->rotateCamera(180.0f, 0.0f);
    const auto behind = frames(2);
    keep(*behind, std::string(GetParam()) + "-behind");
    EXPECT_LT(patch(*behind, 0.0f), 0.5f * front) << "the far side is lit as well";
}

TEST_P(GameRender, SaturnsRingCrossesInFrontOfTheGlobeAndHidesBehindItAndFitsTheView) {
    build(GetParam(), 5);
    GameObject* ring = ts.scene().find("Ring");
    ASSERT_NE(ring, nullptr);
    frames(2);  // the camera stands back for the ring
    const auto with = frames(1);
    keep(*with, "saturn");
    ring->getComponent<MeshRenderer>()->setEnabled(false);
    const auto without = frames(1);
    auto differs = [&](int x, int y) {
        const glm::vec4 a = with->getPixel(x, y);
        const glm::vec4 b = without->getPixel(x, y);
        return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) > 0.06f;
    };
    // Points of the ring's middle circle that fall on the globe's disc: the near ones show the
    // ring, the far ones the globe.
    const glm::vec3 centre = camera->worldToScreenPoint(glm::vec3(0.0f));
    const float disc = std::abs(
        camera->worldToScreenPoint(camera->transform().rotation() * glm::vec3(0, 2.0f, 0)).y -
        centre.y);
    const float toCentre = glm::length(camera->transform().position());
    int near = 0, nearShown = 0, far = 0, farHidden = 0;
    for (int i = 0; i < 360; i += 3) {
        const float a = glm::radians(static_cast<float>(i));
        const glm::vec3 p =
            ring->transform().transformPoint(glm::vec3(std::cos(a), 0.0f, std::sin(a)) * 1.7f);
        const glm::vec3 sp = camera->worldToScreenPoint(p);
        if (glm::length(glm::vec2(sp - centre)) > 0.85f * disc) continue;
        const int x = static_cast<int>(sp.x);
        const int y = static_cast<int>(sp.y);
        if (glm::length(camera->transform().position() - p) < toCentre) {
            ++near;
            nearShown += differs(x, y) ? 1 : 0;
        } else {
            ++far;
            farHidden += differs(x, y) ? 0 : 1;
        }
    }
    ASSERT_GT(near, 3);
    ASSERT_GT(far, 3);
    EXPECT_GE(nearShown, near * 6 / 10) << "the near arc does not pass in front of the globe";
    EXPECT_EQ(farHidden, far) << "the far arc shows through the globe";
    // Nothing of the ring on the window's edges.
    int edge = 0;
    for (int y = 0; y < kHeight; ++y)
        edge += (differs(0, y) ? 1 : 0) + (differs(kWidth - 1, y) ? 1 : 0);
    for (int x = 0; x < kWidth; ++x)
        edge += (differs(x, 0) ? 1 : 0) + (differs(x, kHeight - 1) ? 1 : 0);
    EXPECT_EQ(edge, 0) << "the ring runs off the view";
}

TEST_P(GameRender, AnIceWorldInFullSunIsNotBlownOut) {
    build(GetParam(), 12);  // Eris
    const auto shot = frames(2);
    const glm::vec3 centre = camera->worldToScreenPoint(glm::vec3(0.0f));
    const float disc = std::abs(
        camera->worldToScreenPoint(camera->transform().rotation() * glm::vec3(0, 2.0f, 0)).y -
        centre.y);
    int inside = 0;
    int clipped = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (glm::length(glm::vec2(x, y) - glm::vec2(centre)) > 0.9f * disc) continue;
            ++inside;
            const glm::vec4 c = shot->getPixel(x, y);
            if (std::min({c.x, c.y, c.z}) > 0.97f) ++clipped;
        }
    }
    ASSERT_GT(inside, 1000);
    EXPECT_LT(clipped, inside / 50) << "pure white over much of the globe";
}

INSTANTIATE_TEST_SUITE_P(BothQualities, GameRender, ::testing::Values("high", "low"));

TEST_F(GameRender, SaturnShowsItsRing) {
    build("high", 5);
    const auto shot = frames(2);
    keep(*shot, "saturn");
    GameObject* ring = ts.scene().find("Ring");
    ASSERT_NE(ring, nullptr);
    // A point on the ring band, outside the planet's disc, is lit against the black sky.
    const glm::vec3 onRing = ring->transform().transformPoint({1.6f, 0.0f, 0.0f});
    const glm::vec3 pixel = camera->worldToScreenPoint(onRing);
    EXPECT_GT(brightness(at(*shot, pixel)), 0.15f);
}

TEST_F(GameRender, ARocketLeavesItsMarkWhereItHit) {
    build("high");
    const glm::vec3 target = pixelOf(85.0f, 10.0f);
    const auto before = frames(2);
    fireRocketAt(target);
    frames(1);
    // The missile flies about 3.5 units at one unit per second; the smoke clears after 3 s.
    for (int i = 0; i < 8; ++i) frames(60);
    const auto after = frames(1);
    keep(*after, "rocket");
    // Scorched or glowing, the ground there no longer looks as it did.
    const glm::vec4 was = at(*before, target);
    const glm::vec4 now = at(*after, target);
    EXPECT_GT(std::abs(now.x - was.x) + std::abs(now.y - was.y) + std::abs(now.z - was.z), 0.3f);
    const glm::vec3 far = pixelOf(60.0f, -30.0f);
    EXPECT_NEAR(brightness(at(*after, far)), brightness(at(*before, far)), 0.05f);
}

// Smoke must not cover the blast: opaque puffs stacked over the point of impact once drew a
// dark disc where the fireball and then the fresh crater should show.
TEST_F(GameRender, TheBlastShowsItsFireAndSmokeDoesNotHideTheCrater) {
    build("high");
    // East of the sea's glint, which would tint the smoke white.
    const glm::vec3 target = pixelOf(90.0f, 5.0f);
    fireRocketAt(target);
    const GameObject* blast = nullptr;
    for (int i = 0; i < 600 && !blast; ++i) {
        frames(1);
        blast = ts.scene().find("smoke(Clone)");
    }
    ASSERT_NE(blast, nullptr) << "the rocket never landed";
    // The blast stands a tenth of the radius above the point hit.
    const glm::vec3 centre = camera->worldToScreenPoint(blast->transform().position() / 1.1f);
    const glm::vec4 fire = at(*frames(4), centre);
    const glm::vec4 smoke = at(*frames(50), centre);
    EXPECT_GT(brightness(fire), 0.5f) << "fire " << fire.x << " " << fire.y << " " << fire.z;
    EXPECT_GT(fire.x, fire.z + 0.2f);
    // A second on, the smoke is at its thickest; the glowing crater still shows through.
    EXPECT_GT(smoke.x, 0.25f) << "smoke " << smoke.x << " " << smoke.y << " " << smoke.z;
    EXPECT_GT(smoke.x, smoke.z + 0.1f);
}

}  // namespace
}  // namespace orbiclast
