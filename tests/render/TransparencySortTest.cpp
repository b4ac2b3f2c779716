#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class TransparencySort : public test::RenderFixture {
protected:
    // A: centre (0, 0, 10), distance 10, depth 10. B: centre (6, 0, 9), distance 10.8, depth 9.
    // By distance B is farther and drawn first; by view depth A is farther and drawn first.
    glm::vec4 overlapColour(TransparencySortMode mode) {
        Camera& cam = mainCamera({0, 0, 0});
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.transparencySortMode = mode;
        GameObject* a =
            meshObject("A", quad({-6, -2}, {6, 2}), colored("Unlit/Transparent", {1, 0, 0, 0.5f}));
        a->transform().setPosition({0, 0, 10});
        GameObject* b =
            meshObject("B", quad({-6, -2}, {6, 2}), colored("Unlit/Transparent", {0, 0, 1, 0.5f}));
        b->transform().setPosition({6, 0, 9});
        return at(*frames(1), cam.worldToScreenPoint({3, 0, 10}));
    }
};

TEST_F(TransparencySort, ByDistanceTheNearerByDistanceDrawsOnTop) {
    const glm::vec4 c = overlapColour(TransparencySortMode::Perspective);
    EXPECT_GT(c.x, c.z + 0.15f) << "A (red) over B";
}

TEST_F(TransparencySort, ByViewDepthTheNearerAlongForwardDrawsOnTop) {
    const glm::vec4 c = overlapColour(TransparencySortMode::Orthographic);
    EXPECT_GT(c.z, c.x + 0.15f) << "B (blue) over A";
}

}  // namespace
}  // namespace orbiclast
