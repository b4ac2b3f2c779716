#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Light.h"
#include "platform/LineRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/ScreenCapture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class SmokeScene : public test::RenderFixture {
protected:
    void build() {
        camera = &mainCamera({0, 0, -5});
        GameObject* sun = ts.scene().createObject("Sun");
        // Light travels to +x: the sphere's left side (seen from the camera) is lit.
        sun->transform().lookAt({1, 0, 0.2f});
        sun->addComponent<Light>()->intensity = 1.2f;

        auto checker = std::make_shared<Texture2D>(8, 4);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x) {
                checker->setPixel32(
                    x, y,
                    (x + y) % 2 ? glm::u8vec4(230, 200, 60, 255) : glm::u8vec4(200, 80, 40, 255));
            }
        }
        checker->filterMode = FilterMode::Point;
        checker->apply();
        auto lit = std::make_shared<Material>("Standard");
        lit->setMainTexture(checker);
        meshObject("Sphere", uvSphere(1.0f), lit);

        auto* line = ts.scene().createObject("Line")->addComponent<LineRenderer>();
        line->setPositions({{-2.5f, 1.6f, 0}, {2.5f, 1.6f, 0}});
        line->setWidth(0.12f, 0.12f);
        line->setColors({0, 1, 0, 1}, {0, 1, 0, 1});

        GameObject* fx = ts.scene().createObject("Sparks");
        fx->transform().setPosition({2.2f, -1.2f, 0});
        auto* ps = fx->addComponent<ParticleSystem>();
        ps->setSharedMaterial(std::make_shared<Material>("Particles/Additive"));
        ps->sharedMaterial()->setMainTexture(Texture2D::softDotTexture());
        ps->main.startColor = {1, 0.1f, 0.05f, 1};
        ps->main.startSpeed = 0.0f;
        ps->main.startSize = 0.5f;
        ps->main.startLifetime = 100.0f;
        ps->shape.shape = ParticleSystem::Shape::Sphere;
        ps->shape.radius = 0.05f;
        ps->emission.rateOverTime = 0;
        ps->emission.bursts = {{0.0f, 3}};

        GameObject* canvas = ts.scene().createObject("Canvas");
        canvas->addComponent<Canvas>()->referenceResolution = {1280, 720};
        GameObject* button = ts.scene().createObject("Rocket", &canvas->transform());
        auto* rt = button->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->sizeDelta = {240, 80};
        rt->setAnchoredPosition({20, 20});
        button->addComponent<Image>()->color = {0.1f, 0.2f, 0.9f, 1};
        button->addComponent<Button>()->onClick.addListener([this] { ++clicks; });
        GameObject* label = ts.scene().createObject("Label", &button->transform());
        label->addComponent<RectTransform>()->stretch();
        auto* text = label->addComponent<Text>();
        text->text = "Rocket";
        text->fontSize = 40;
        text->alignment = TextAnchor::MiddleCenter;
        ts.scene().flushLifecycle();
    }

    Camera* camera = nullptr;
    int clicks = 0;
};

TEST_F(SmokeScene, LitTexturedSphereLineParticlesAndButtonShowWhereTheyAre) {
    build();
    const auto shot = frames(3);
    keep(*shot, "frame");
    ASSERT_EQ(shot->width(), kWidth);

    // The sphere: lit on the light's side, dark on the other, not the background.
    const glm::vec4 litSide = at(*shot, camera->worldToScreenPoint({-0.6f, 0, -0.8f}));
    const glm::vec4 darkSide = at(*shot, camera->worldToScreenPoint({0.6f, 0, -0.8f}));
    EXPECT_GT(brightness(litSide), 0.3f);
    EXPECT_GT(brightness(litSide), brightness(darkSide) * 2.0f);
    EXPECT_GT(litSide.x, litSide.z);  // the checker's warm colours, not white

    // The checker changes colour across the texture (it is sampled, not a flat colour).
    const glm::vec4 a = at(*shot, camera->worldToScreenPoint(surfaceDirection({0.40f, 0.55f})));
    const glm::vec4 b =
        at(*shot, camera->worldToScreenPoint(surfaceDirection({0.40f + 1.0f / 8.0f, 0.55f})));
    EXPECT_GT(std::abs(a.y / std::max(a.x, 1e-3f) - b.y / std::max(b.x, 1e-3f)), 0.2f);

    // The line is green on both sides of the screen.
    for (float x : {-2.0f, 2.0f}) {
        const glm::vec4 c = at(*shot, camera->worldToScreenPoint({x, 1.6f, 0}));
        EXPECT_GT(c.y, 0.8f) << "line at x " << x;
        EXPECT_LT(c.x, 0.3f) << "line at x " << x;
    }

    // The particles glow red at their emitter, to the right of the screen's middle.
    const glm::vec3 sparks = camera->worldToScreenPoint({2.2f, -1.2f, 0});
    EXPECT_GT(sparks.x, kWidth / 2.0f);
    const glm::vec4 s = at(*shot, sparks);
    EXPECT_GT(s.x, 0.6f);
    EXPECT_LT(s.y, s.x * 0.6f);

    // The button (canvas scale 0.5: 120 x 40 pixels from (10, 10)) with a white label.
    const glm::vec4 corner = at(*shot, {14, 14, 0});
    EXPECT_NEAR(corner.z, 0.9f, 0.05f);
    EXPECT_NEAR(corner.x, 0.1f, 0.05f);
    int white = 0;
    for (int y = 10; y < 50; ++y) {
        for (int x = 10; x < 130; ++x) white += brightness(shot->getPixel(x, y)) > 0.85f;
    }
    EXPECT_GT(white, 40) << "label text drawn";
    EXPECT_LT(white, 120 * 40 / 2);

    // Stars in the sky away from everything.
    int stars = 0;
    for (int y = 250; y < kHeight; ++y) {
        for (int x = 450; x < kWidth; ++x) stars += brightness(shot->getPixel(x, y)) > 0.25f;
    }
    EXPECT_GT(stars, 0);

    // The button takes a press the way the frame loop hands it over.
    EXPECT_TRUE(Ui::handlePointer(ts.scene(), UiPointer{{50, 30}, true, true, false}));
    EXPECT_TRUE(Ui::handlePointer(ts.scene(), UiPointer{{50, 30}, false, false, true}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(SmokeScene, CaptureWritesTheDrawnFrameAsPng) {
    build();
    frames(2);
    window->pollEvents(nullptr);
    ts.step();
    const auto direct = renderer->readPixels();
    const auto dir = std::filesystem::temp_directory_path() / "orbiclast_render_capture";
    const std::string path = (dir / "frame.png").string();
    ASSERT_TRUE(renderer->captureToPng(path));
    ASSERT_TRUE(ScreenCapture::hasReader());
    const std::string viaFacade = (dir / "shared img.png").string();
    ASSERT_TRUE(ScreenCapture::captureScreenshot(viaFacade));
    window->swapBuffers();

    for (const std::string& p : {path, viaFacade}) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        const auto back = Texture2D::decodeImage(bytes);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->rawData(), direct->rawData()) << p;
    }
    std::filesystem::remove_all(dir);
    renderer.reset();
    EXPECT_FALSE(ScreenCapture::hasReader());
}

}  // namespace
}  // namespace orbiclast
