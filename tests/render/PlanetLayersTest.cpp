#include <glm/gtc/constants.hpp>

#include "platform/Light.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class PlanetLayers : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CameraDef def;
        def.clearFlags = CameraClearFlags::SolidColor;
        camera = &mainCamera({0, 0, -8}, def);
        GameObject* sun = ts.scene().createObject("Sun");
        sun->transform().lookAt({0, 0, 1});
        sun->addComponent<Light>();
        planet = std::make_shared<Material>("Planet");
        planet->setTexture("Planet_texture",
                           std::make_shared<Texture2D>(4, 4, glm::u8vec4(20, 60, 200, 255)));
        meshObject("SPlanet", uvSphere(1.0f), planet)->transform().setLocalScale({2, 2, 2});
    }

    // A flat ring in the xz-plane, tilted towards the camera; with `bothWindings` every
    // triangle is there twice, once in each winding, as in the game's ring.
    MeshRef ring(float inner, float outer, bool bothWindings = false) {
        auto mesh = std::make_shared<Mesh>("ring");
        std::vector<glm::vec3> v;
        std::vector<glm::vec2> uv;
        std::vector<int32_t> tris;
        constexpr int kSteps = 64;
        for (int i = 0; i <= kSteps; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / kSteps;
            const glm::vec3 dir(std::cos(a), 0, std::sin(a));
            v.push_back(dir * inner);
            v.push_back(dir * outer);
            uv.emplace_back(0, 0);
            uv.emplace_back(1, 0);
            if (i < kSteps) {
                const int b = 2 * i;
                for (int k : {b, b + 1, b + 3, b, b + 3, b + 2}) tris.push_back(k);
                if (bothWindings) {
                    for (int k : {b, b + 3, b + 1, b, b + 2, b + 3}) tris.push_back(k);
                }
            }
        }
        mesh->setVertices(v);
        mesh->setUv(uv);
        mesh->setNormals(std::vector<glm::vec3>(v.size(), glm::vec3(0, 1, 0)));
        mesh->setTriangles(tris);
        return mesh;
    }

    Camera* camera = nullptr;
    MaterialRef planet;
};

// Earth's city light rides in the alpha of its texture: it shines on the night side only, and
// a country's share of light left (looked up through the id texture) dims it.
TEST_F(PlanetLayers, CityLightFromTheTexturesAlphaShinesOnTheNightSideDimmedPerCountry) {
    const glm::vec3 centre = camera->worldToScreenPoint({0, 0, -2});
    auto dim = std::make_shared<Texture2D>(1, 1, glm::u8vec4(255, 0, 0, 255));
    dim->filterMode = FilterMode::Point;
    auto ids = std::make_shared<Texture2D>(1, 1, glm::u8vec4(0, 0, 0, 255));
    ids->filterMode = FilterMode::Point;
    planet->enableKeyword("NIGHT_LIGHTS");
    planet->setTexture("_CountryIdTex", ids);
    planet->setTexture("_CountryDim", dim);
    Transform& sun = ts.scene().find("Sun")->transform();
    struct Case {
        const char* what;
        bool night;      // the sun behind the globe
        uint8_t city;    // the texture's alpha
        uint8_t left;    // the country's share of light left
        bool bright;
    };
    const Case cases[] = {
        {"lit city at night", true, 255, 255, true},
        {"a country whose people are dead", true, 255, 0, false},
        {"no city", true, 0, 255, false},
        {"a city by day", false, 255, 255, false},
    };
    float day = -1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sun.lookAt(c.night ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1));
        planet->setTexture("Planet_texture",
                           std::make_shared<Texture2D>(4, 4, glm::u8vec4(20, 60, 200, c.city)));
        dim->setPixel32(0, 0, glm::u8vec4(c.left, 0, 0, 255));
        dim->apply();
        const float b = brightness(at(*frames(1), centre));
        if (c.night) {
            EXPECT_EQ(b > 0.4f, c.bright) << b;
        } else {
            day = b;
        }
    }
    sun.lookAt({0, 0, 1});
    planet->setTexture("Planet_texture",
                       std::make_shared<Texture2D>(4, 4, glm::u8vec4(20, 60, 200, 0)));
    EXPECT_NEAR(brightness(at(*frames(1), centre)), day, 0.02f) << "the day side shows no lights";
}

TEST_F(PlanetLayers, EarthWaterCatchesTheSunsHighlight) {
    const glm::vec3 centre = camera->worldToScreenPoint({0, 0, -2});
    const auto first = frames(1);
    keep(*first, "plain");
    const float plain = brightness(at(*first, centre));
    planet->setInt("is_earth", 1);
    planet->enableKeyword("WATER_SHINE");
    const float earth = brightness(at(*frames(1), centre));
    EXPECT_GT(earth, plain + 0.2f);
}

TEST_F(PlanetLayers, AtmosphereGlowsAtTheRimByItsStrength) {
    auto shell = std::make_shared<Material>("Atmosphere");
    meshObject("Atmosphere", uvSphere(1.0f), shell)->transform().setLocalScale({2.2f, 2.2f, 2.2f});
    const glm::vec3 rim = camera->worldToScreenPoint({2.12f, 0, 0});
    EXPECT_LT(brightness(at(*frames(1), rim)), 0.02f) << "strength 0 shows nothing";
    shell->setFloat("Vector1_A4FFD37B", 0.5f);
    const glm::vec4 glow = at(*frames(1), rim);
    EXPECT_GT(glow.z, 0.2f);
    EXPECT_GT(glow.z, glow.x);
}

TEST_F(PlanetLayers, TranslucentRingShowsBesideThePlanetAndThePlanetThroughIt) {
    auto bands = std::make_shared<Texture2D>(8, 1, glm::u8vec4(220, 190, 140, 180));
    auto material = std::make_shared<Material>("Ring");
    material->setMainTexture(bands);
    GameObject* r = meshObject("Ring", ring(2.4f, 3.6f), material);
    r->transform().setEulerAngles({-20, 0, 0});
    const auto shot = frames(1);
    keep(*shot, "ring");
    const glm::vec4 beside = at(*shot, camera->worldToScreenPoint({3.0f, 0, 0}));
    EXPECT_GT(beside.x, 0.3f);
    EXPECT_GT(beside.x, beside.z);
    // In front of the planet the ring is see-through: the blue planet shows in the mix.
    const glm::vec3 front =
        camera->worldToScreenPoint(r->transform().transformPoint({0, 0, -3.0f}));
    const glm::vec4 mixed = at(*shot, front);
    EXPECT_GT(mixed.z, 0.15f);
    EXPECT_GT(mixed.x, 0.3f);
}

TEST_F(PlanetLayers, ARingOfBothWindingsShadedOnceLooksAsItsTwoLayersFromEitherSide) {
    auto bands = std::make_shared<Texture2D>(8, 1, glm::u8vec4(220, 190, 140, 150));
    auto once = std::make_shared<Material>("Ring");
    once->setMainTexture(bands);
    once->setFloat("_BothWindings", 1.0f);
    auto twice = std::make_shared<Material>("Ring");  // both layers blended, one after the other
    twice->setMainTexture(bands);
    GameObject* r = meshObject("Ring", ring(2.4f, 3.6f, true), once);
    auto* ringRenderer = r->getComponent<MeshRenderer>();
    for (float tilt : {-20.0f, 20.0f}) {
        SCOPED_TRACE(tilt < 0 ? "seen from above" : "seen from below");
        r->transform().setEulerAngles({tilt, 0, 0});
        ringRenderer->setSharedMaterial(twice);
        const auto expected = frames(1);
        ringRenderer->setSharedMaterial(once);
        const auto shot = frames(1);
        keep(*shot, tilt < 0 ? "above" : "below");
        for (const glm::vec3 p : {glm::vec3(3.0f, 0, 0), glm::vec3(0, 0, -3.0f)}) {
            const glm::vec3 pixel = camera->worldToScreenPoint(r->transform().transformPoint(p));
            const glm::vec4 a = at(*shot, pixel), b = at(*expected, pixel);
            EXPECT_GT(a.x, 0.3f) << "the ring shows at " << p.x << ", " << p.z;
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 2.5f / 255.0f);
        }
    }
}

}  // namespace
}  // namespace orbiclast
