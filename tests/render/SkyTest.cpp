#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/Light.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

// The star sky behind a lit sphere and a translucent pane that hangs partly over the sky. The
// renderer shades the sky only behind what it drew, or copies the picture it kept while the
// view holds still, or draws the star field star by star; a second renderer with the plain
// drawing (the whole sky, every frame, before the scene) draws the same frames. Their pictures
// must agree.
class Sky : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The kept picture and the pass behind the scene serve any sky; the star field's own
        // drawing is switched on by the tests of it.
        drawStarsAsSprites(false);
        camera = &mainCamera({0, 0, -6});
        GameObject* sun = ts.scene().createObject("Sun");
        sun->transform().lookAt({0.3f, -0.2f, 1});
        sun->addComponent<Light>();
        globe = meshObject("Globe", uvSphere(1.2f), colored("Standard", {0.2f, 0.4f, 0.9f, 1}));
        meshObject("Pane", quad({0.6f, -0.4f}, {2.8f, 1.4f}, -1.5f),
                   colored("Sprites/Default", {1.0f, 0.6f, 0.2f, 0.5f}));
        plain = std::make_unique<GlRenderer>();
        ASSERT_TRUE(plain->init());
        plain->setPlainDrawing(true);
    }
    void TearDown() override {
        plain.reset();
        RenderFixture::TearDown();
    }

    void drawStarsAsSprites(bool on) {
        GlRenderer::Settings settings;
        settings.starSprites = on;
        renderer = std::make_unique<GlRenderer>(settings);
        ASSERT_TRUE(renderer->init());
    }

    // The largest channel difference between the two drawings of the same frame.
    int differenceFromPlain(const Texture2D& ours) {
        plain->render(ts.scene());
        const auto reference = plain->readPixels();
        window->swapBuffers();
        int worst = 0;
        const auto& a = ours.rawData();
        const auto& b = reference->rawData();
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
        }
        return worst;
    }

    Camera* camera = nullptr;
    GameObject* globe = nullptr;
    std::unique_ptr<GlRenderer> plain;
};

TEST_F(Sky, ShadedBehindTheSceneOrCopiedWhileStillItLooksAsTheWholeSkyDrawnFirst) {
    struct Step {
        const char* what;
        std::function<void()> change;
        int shaded;  // sky passes shaded this frame (behind the scene, or the kept picture)
        int copied;  // copies of the kept picture
    };
    const std::vector<Step> steps = {
        {"a new view", [] {}, 1, 0},
        {"held still for a frame: the picture is kept", [] {}, 1, 1},
        {"still", [] {}, 0, 1},
        {"turning",
         [this] {
             camera->transform().setEulerAngles({0, 4, 0});
         },
         1, 0},
        {"turning on",
         [this] {
             camera->transform().setEulerAngles({0, 8, 0});
         },
         1, 0},
        {"still again", [] {}, 1, 1},
        {"denser stars", [] { RenderSettings::skybox()->setFloat("_Density", 3.0f); }, 1, 0},
        {"still with them", [] {}, 1, 1},
        {"the globe moves away under the kept sky: no depth of the frame before hides it",
         [this] {
             globe->transform().setPosition({0, 0, 0.8f});
         },
         0, 1},
        {"moved sideways only: the same sky",
         [this] {
             camera->transform().setPosition({0.4f, 0, -6});
         },
         0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const auto shot = frames(1);
        EXPECT_EQ(renderer->stats().skyDraws, s.shaded);
        EXPECT_EQ(renderer->stats().skyCopies, s.copied);
        EXPECT_LE(differenceFromPlain(*shot), 1);
    }
    RenderSettings::skybox()->setFloat("_Density", 1.0f);

    // Stars around the globe, none over it.
    const auto shot = frames(1);
    keep(*shot, "sky");
    int stars = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth / 4; ++x) stars += brightness(shot->getPixel(x, y)) > 0.25f;
    }
    EXPECT_GT(stars, 5);
    const glm::vec4 blue = at(*shot, camera->worldToScreenPoint({0, 0, -0.4f}));
    EXPECT_GT(blue.z, 0.3f);
    EXPECT_GT(blue.z, blue.x + 0.2f);
}

TEST_F(Sky, StarByStarItLooksAsTheWholeSkyShadedFromAnyView) {
    drawStarsAsSprites(true);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool sprites;  // drawn star by star (else shaded as any sky)
    };
    auto turn = [this](glm::vec3 angles) {
        return [this, angles] { camera->transform().setEulerAngles(angles); };
    };
    auto fov = [this](float degrees) { return [this, degrees] { camera->fieldOfView = degrees; }; };
    auto density = [](float d) {
        return [d] { RenderSettings::skybox()->setFloat("_Density", d); };
    };
    const std::vector<Step> steps = {
        {"a new view", [] {}, true},
        {"still", [] {}, true},
        {"turning", turn({0, 4, 0}), true},
        {"turned far", turn({20, 140, 10}), true},
        {"looking up at the pole", turn({-90, 0, 0}), true},
        {"looking down at the other", turn({90, 30, 0}), true},
        {"a wide view", fov(110), true},
        {"a narrow view", fov(8), true},
        {"a view off its centre",
         [this] {
             camera->fieldOfView = 60;
             camera->lensShift = {0.6f, -0.3f};
         },
         true},
        {"the right part of the screen",
         [this] {
             camera->lensShift = {0, 0};
             camera->rect = {0.3f, 0.1f, 0.7f, 0.8f};
         },
         true},
        {"denser stars", density(8.0f), true},
        {"no stars", density(0.0f), true},
        {"a view so wide that triangles would reach behind the eye: shaded", fov(165), false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        const auto shot = frames(1);
        const RenderStats& st = renderer->stats();
        EXPECT_EQ(st.skyDraws, s.sprites ? 0 : 1);
        EXPECT_EQ(st.skyCopies, 0);
        if (s.sprites && RenderSettings::skybox()->getFloat("_Density") > 0.0f) {
            EXPECT_GT(st.stars, 5);
        }
        EXPECT_LE(differenceFromPlain(*shot), 1);
    }
    RenderSettings::skybox()->setFloat("_Density", 1.0f);
}

// Drawing into a texture, where nothing between frames touches the depth buffer: a globe
// moving away under the kept sky is still drawn.
TEST_F(Sky, TheKeptSkyLeavesNoDepthInATexture) {
    CameraDef def;
    def.targetTexture = std::make_shared<RenderTexture>(kWidth, kHeight, true);
    def.depth = -1.0f;
    GameObject* o = ts.scene().createObject("Texture camera");
    o->transform().setPosition({0, 0, -6});
    Camera* drawer = o->addComponent<Camera>(def);
    drawer->clearFlags = CameraClearFlags::Skybox;
    const glm::vec3 centre = drawer->worldToScreenPoint({0, 0, -1.2f});
    for (int frame = 0; frame < 3; ++frame) frames(1);  // held still: the sky is copied
    EXPECT_GT(renderer->stats().skyCopies, 0);
    globe->transform().setPosition({0, 0, 0.8f});
    frames(1);
    const auto picture = renderer->readRenderTexture(def.targetTexture);
    keep(*picture, "texture");
    const glm::vec4 c = at(*picture, centre);
    EXPECT_GT(c.z, 0.3f) << "the globe is hidden by the depth of the frame before";
    EXPECT_GT(c.z, c.x + 0.2f);
}

}  // namespace
}  // namespace orbiclast
