#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class TextureUpload : public test::RenderFixture {};

// One-texel black and white squares: seen small, only the smaller levels make them grey.
void checker(Texture2D& t, int w, int h) {
    t.resize(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            t.setPixel32(x, y, {v, v, v, 255});
        }
    }
    t.apply();
}

// Screen pixels well inside a quad from -0.05 to 0.05 in x and y.
std::vector<glm::vec3> inside(Camera& cam) {
    std::vector<glm::vec3> points;
    for (float x : {-0.02f, 0.0f, 0.02f}) {
        for (float y : {-0.02f, 0.02f}) points.push_back(cam.worldToScreenPoint({x, y, 0}));
    }
    return points;
}

TEST_F(TextureUpload, MipmappedTexturesShowTheirSmallerLevelsAfterEveryUpload) {
    Camera& cam = mainCamera({0, 0, -3});
    cam.clearFlags = CameraClearFlags::SolidColor;
    auto texture = std::make_shared<Texture2D>(1, 1);
    auto material = colored("Unlit/Texture", {1, 1, 1, 1});
    material->setTexture("_MainTex", texture);
    meshObject("Small quad", quad({-0.05f, -0.05f}, {0.05f, 0.05f}), material);

    struct Step {
        const char* what;
        int w, h;
        FilterMode filter;
        bool white;
    };
    const Step steps[] = {
        {"square, trilinear", 64, 64, FilterMode::Trilinear, false},
        {"same size filled white", 64, 64, FilterMode::Trilinear, true},
        {"odd sides, one level", 45, 33, FilterMode::BilinearMips, false},
        {"odd sides filled white", 45, 33, FilterMode::BilinearMips, true},
        {"back to a square", 128, 64, FilterMode::Trilinear, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        texture->filterMode = step.filter;
        if (step.white) {
            texture->resize(step.w, step.h, {255, 255, 255, 255});
        } else {
            checker(*texture, step.w, step.h);
        }
        auto shot = frames(1);
        keep(*shot, std::to_string(step.w) + "x" + std::to_string(step.h));
        for (const glm::vec3& p : inside(cam)) {
            const float b = brightness(at(*shot, p));
            if (step.white) {
                EXPECT_GT(b, 0.95f) << "at " << p.x << ", " << p.y;
            } else {
                EXPECT_NEAR(b, 0.5f, 0.12f) << "at " << p.x << ", " << p.y;
            }
        }
    }
}

}  // namespace
}  // namespace orbiclast
