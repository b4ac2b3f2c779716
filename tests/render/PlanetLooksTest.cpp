#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <utility>
#include <vector>

#include "assets/GameAssets.h"
#include "assets/Shapes.h"
#include "planet/SPlanetRenderer.h"
#include "platform/Light.h"
#include "platform/MeshRenderer.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "render/RenderFixture.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

// Brightness difference of two pictures at one pixel.
float differs(const Texture2D& a, const Texture2D& b, int x, int y) {
    const glm::vec4 d = glm::abs(a.getPixel(x, y) - b.getPixel(x, y));
    return std::max({d.x, d.y, d.z});
}

// The real game scene on one planet, with the satellite out of the way, so two frames differ
// only by what a test switches between them.
class PlanetLooks : public test::RenderFixture, public ::testing::WithParamInterface<int> {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    glm::ivec2 windowSize() const override { return {kWidth, kHeight}; }

    static const GameAssets& assets() {
        static const std::shared_ptr<GameAssets> shared = [] {
            AssetSettings settings;
            settings.planetWidth = 256;
            settings.planetHeight = 128;
            settings.cloudWidth = 256;
            settings.cloudHeight = 128;
            settings.useCache = false;
            return GameAssets::from(AssetLoader::generate(settings), GameAssets::quietSounds());
        }();
        return *shared;
    }

    void build(int planet) {
        GameInstance& game = GameInstance::getInstance();
        game.quality = "high";
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = planet;
        Services::setAnalytics(std::make_shared<RecordingAnalytics>());
        buildGameScene(ts.scene(), assets());
        ts.scene().find("multiplier satellite")->setActive(false);
        frames(3);  // the start-up reload, the layout and the framing
        camera = Camera::main(ts.scene());
        ASSERT_NE(camera, nullptr);
    }

    void TearDown() override {
        Services::reset();
        RenderFixture::TearDown();
    }

    // How far the view ray through a pixel passes from the globe's centre, in globe radii
    // (the globe has radius 2 about the origin).
    float miss(int x, int y) const {
        const Ray ray = camera->screenPointToRay(
            {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f});
        const glm::vec3 d = glm::normalize(ray.direction);
        const glm::vec3 toCentre = -ray.origin;
        return glm::length(toCentre - d * glm::dot(toCentre, d)) / 2.0f;
    }

    Camera* camera = nullptr;
};

// Whatever a planet's cloud layer shows (weather, veil or banded haze) stays on the globe and
// never floats past the globe's edge as a bright sliver. On the globe it does show, and hiding
// the layer (as the skull does) takes all of it away.
TEST_P(PlanetLooks, TheCloudLayerShowsOnTheGlobeAndNothingOfItOutside) {
    build(GetParam());
    auto* planet = ts.scene().find("SPlanet")->getComponent<SPlanetRenderer>();
    ASSERT_TRUE(planet->material && planet->material->isKeywordEnabled("CLOUDS"));
    const auto with = frames(1);
    keep(*with, "clouds");
    planet->hideClouds();
    const auto without = frames(1);
    // One pixel in globe radii, near the globe.
    const float pixel = glm::length(camera->transform().position()) *
                        std::tan(glm::radians(camera->fieldOfView) * 0.5f) / kHeight;
    int outside = 0;
    int shown = 0;
    float worst = 0.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float r = miss(x, y);
            const float d = differs(*with, *without, x, y);
            if (r > 1.0f + pixel) {
                ++outside;
                worst = std::max(worst, d);
            } else if (r < 0.9f && d > 0.03f) {
                ++shown;
            }
        }
    }
    ASSERT_GT(outside, 1000);
    EXPECT_LT(worst, 0.02f) << "the cloud layer shows outside the globe's disc";
    EXPECT_GT(shown, 2000) << "no clouds on the globe";
}

// Earth, Venus, Jupiter and Saturn (ring and all).
INSTANTIATE_TEST_SUITE_P(WithAir, PlanetLooks, ::testing::Values(2, 1, 4, 5));

// Saturn in the start view, its satellite put away: where each pixel of the globe lies, whether
// the ring hides it from the view, and where its way to the sun crosses the ring's plane.
class SaturnLook : public PlanetLooks {
protected:
    struct GlobePixel {
        glm::vec3 point;
        float sunward = 0.0f;  // the surface normal's cosine to the sun
        float edge = 0.0f;     // how far from the disc's centre, in globe radii on the screen
        float behindRing =
            0.0f;                // ring radius (in globe radii) the view ray crosses first, 0: none
        float ringToSun = 0.0f;  // ring radius the way to the sun crosses, 0: none
    };

    void SetUp() override {
        PlanetLooks::SetUp();
        if (IsSkipped()) return;
        build(5);
        const GameObject* ring = ts.scene().find("Ring");
        ASSERT_TRUE(ring && ring->activeInHierarchy());
        axis = glm::normalize(ring->transform().transformDirection({0, 1, 0}));
        const Light* sun = ts.scene().findObjectOfType<Light>();
        ASSERT_NE(sun, nullptr);
        toSun = -glm::normalize(sun->transform().forward());
    }

    // Radius (globe radii) at which the ray from `from` along `d` crosses the ring's plane about
    // the globe's centre (the origin), 0 when it does not ahead of `from` or before `until`.
    float crossing(const glm::vec3& from, const glm::vec3& d, float until = 1e9f) const {
        const float rise = glm::dot(d, axis);
        if (std::abs(rise) < 1e-5f) return 0.0f;
        const float t = -glm::dot(from, axis) / rise;
        if (t <= 1e-4f || t >= until) return 0.0f;
        return glm::length(from + d * t) / 2.0f;
    }

    bool globePixel(int x, int y, GlobePixel& out) const {
        const Ray ray = camera->screenPointToRay(
            {static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f});
        const glm::vec3 d = glm::normalize(ray.direction);
        const float b = glm::dot(ray.origin, d);
        const float c = glm::dot(ray.origin, ray.origin) - 4.0f;
        if (b * b - c <= 0.0f) return false;
        const float t = -b - std::sqrt(b * b - c);
        out.point = ray.origin + d * t;
        out.sunward = glm::dot(glm::normalize(out.point), toSun);
        out.edge = miss(x, y);
        out.behindRing = crossing(ray.origin, d, t);
        out.ringToSun = crossing(out.point, toSun);
        return true;
    }

    // Behind the ring's dense part (past the faint inner ring, whose veil lets the globe show).
    static bool hidden(const GlobePixel& p) { return p.behindRing > 1.47f && p.behindRing < 2.3f; }

    glm::vec3 axis{0.0f};
    glm::vec3 toSun{0.0f};
};

// The ring's dense middle band shades the globe where it stands between the ground and the sun:
// that ground is far darker than ground as steeply lit whose way to the sun is clear.
TEST_F(SaturnLook, TheRingCastsItsShadowOnTheGlobe) {
    const auto shot = frames(1);
    keep(*shot, "saturn-shadow");
    float shadowed = 0.0f;
    float clear = 0.0f;
    int pairs = 0;
    std::vector<std::pair<float, float>> lit;  // sunward cosine, brightness of clear ground
    std::vector<std::pair<float, float>> dark;
    for (int y = 0; y < kHeight; y += 3) {
        for (int x = 0; x < kWidth; x += 3) {
            GlobePixel p;
            if (!globePixel(x, y, p) || hidden(p) || p.sunward < 0.35f || p.edge > 0.9f) continue;
            const float b = brightness(shot->getPixel(x, y));
            // The dense middle band of the ring (from 1.55 to 1.8 globe radii) or no ring at all.
            if (p.ringToSun > 1.55f && p.ringToSun < 1.8f) dark.emplace_back(p.sunward, b);
            if (p.ringToSun == 0.0f || p.ringToSun > 2.4f) lit.emplace_back(p.sunward, b);
        }
    }
    for (const auto& [cosine, b] : dark) {
        float sum = 0.0f;
        int n = 0;
        for (const auto& [litCosine, litB] : lit) {
            if (std::abs(litCosine - cosine) > 0.03f) continue;
            sum += litB;
            ++n;
        }
        if (n == 0) continue;
        shadowed += b;
        clear += sum / static_cast<float>(n);
        ++pairs;
    }
    ASSERT_GT(pairs, 30) << "no ground under the ring's shadow in view";
    EXPECT_LT(shadowed, clear * 0.6f) << "the ring casts no shadow on the globe";
}

// Saturn has no water to catch the sun: its limb keeps the bands' cream and gold, with no white
// spot of light on the sunlit edge (nor anywhere on the globe).
TEST_F(SaturnLook, NoWhiteSpotOnTheLimb) {
    const auto shot = frames(1);
    keep(*shot, "saturn-limb");
    int limb = 0;
    float whitest = 0.0f;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            GlobePixel p;
            // The outermost pixels are the sky's as much as the globe's.
            if (!globePixel(x, y, p) || hidden(p) || p.sunward < 0.0f || p.edge > 0.98f) continue;
            const glm::vec4 c = shot->getPixel(x, y);
            if (brightness(c) < 0.5f) continue;
            // White is as blue as it is red; the bands and their haze keep blue under 0.9 of red.
            const float white = c.z / std::max(c.x, 1e-3f);
            if (p.edge > 0.8f) ++limb;
            whitest = std::max(whitest, white);
        }
    }
    ASSERT_GT(limb, 500) << "no sunlit limb in view";
    EXPECT_LT(whitest, 0.9f) << "a white spot on Saturn";
}

class MoonShading : public test::RenderFixture {};

// The satellite is a low sphere whose texture seam runs down one meridian; lit from the side,
// its shading must run on smoothly across that meridian instead of stepping.
TEST_F(MoonShading, RunsSmoothlyAcrossTheTextureSeam) {
    CameraDef def;
    def.clearFlags = CameraClearFlags::SolidColor;
    Camera& cam = mainCamera({0, 0, -4}, def);
    GameObject* sun = ts.scene().createObject("Sun");
    sun->transform().lookAt({-1.0f, 0.0f, 0.35f});  // from the right, a little behind the view
    sun->addComponent<Light>();
    auto grey = std::make_shared<Material>("Standard");
    grey->setMainTexture(std::make_shared<Texture2D>(4, 4, glm::u8vec4(200, 200, 200, 255)));
    grey->setFloat("_Glossiness", 0.0f);
    GameObject* moon = meshObject("Moon", Shapes::sphere(1.0f, 16, 8), grey);
    // The seam (longitude 0, the mesh's +x) a little right of the middle of the view.
    moon->transform().setEulerAngles({0.0f, 60.0f, 0.0f});
    const glm::vec3 seam = moon->transform().transformDirection({1, 0, 0});
    ASSERT_LT(seam.z, -0.4f) << "the seam faces the camera";
    ASSERT_GT(seam.x, 0.2f);
    const auto shot = frames(1);
    keep(*shot, "moon");
    const glm::vec3 left = cam.worldToScreenPoint({-0.8f, 0.0f, -0.6f});
    const glm::vec3 right = cam.worldToScreenPoint({0.9f, 0.0f, -0.4f});
    const int row = static_cast<int>(std::lround(left.y));
    float steepest = 0.0f;
    for (int x = static_cast<int>(left.x); x < static_cast<int>(right.x); ++x) {
        const float step =
            std::abs(brightness(shot->getPixel(x + 1, row)) - brightness(shot->getPixel(x, row)));
        steepest = std::max(steepest, step);
    }
    const float across = std::abs(brightness(at(*shot, right)) - brightness(at(*shot, left)));
    ASSERT_GT(across, 0.2f) << "the light should sweep across the moon";
    EXPECT_LT(steepest, 0.05f) << "a step in the shading";
}

}  // namespace
}  // namespace orbiclast
