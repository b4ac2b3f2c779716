#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "camera/SCameraControl.h"
#include "game/GameSceneFixture.h"
#include "platform/Camera.h"
#include "platform/MeshFilter.h"
#include "platform/ui/Ui.h"
#include "session/SInitializer.h"
#include "ui/GameLayout.h"

namespace orbiclast {
namespace {

// Saturn in the real game scene: the globe and the whole ring inside the area the layout
// leaves the planet (clear of every control), in both scene modes, on every screen shape.
class RingFraming : public test::GameSceneFixture {
protected:
    struct Extent {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        void add(glm::vec3 p) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            bottom = std::min(bottom, p.y);
            top = std::max(top, p.y);
        }
    };

    // The screen box of the ring's outer rim and of the globe's outline, bottom-left origin.
    Extent planetAndRing() {
        Camera* camera = Camera::main(t.scene());
        GameObject* ring = t.scene().find("Ring");
        Extent e;
        const float outer = ring->getComponent<MeshFilter>()->sharedMesh()->bounds().max.x;
        const glm::quat view = camera->transform().rotation();
        for (int i = 0; i < 90; ++i) {
            const float a = glm::radians(4.0f * static_cast<float>(i));
            const glm::vec3 rim(std::cos(a), 0.0f, std::sin(a));
            e.add(camera->worldToScreenPoint(ring->transform().transformPoint(rim * outer)));
            // The globe as seen: its radius-2 outline across the view.
            e.add(camera->worldToScreenPoint(view * (glm::vec3(rim.x, rim.z, 0.0f) * 2.0f)));
        }
        return e;
    }
};

TEST_F(RingFraming, SaturnAndItsRingStayInThePlanetsAreaInBothSceneModes) {
    auto* initializer = t.scene().findObjectOfType<SInitializer>();
    auto* layout = t.scene().findObjectOfType<GameLayoutControl>();
    ASSERT_TRUE(initializer && layout);
    initializer->reloadPlanet(5);
    const std::vector<glm::ivec2> windows = {{360, 640},  {390, 844},   {640, 360},   {720, 1280},
                                             {1280, 720}, {1080, 2400}, {1920, 1080}, {3840, 2160}};
    for (const glm::ivec2 window : windows) {
        for (const bool sceneMode : {false, true}) {
            SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y) +
                         (sceneMode ? " scene mode" : ""));
            Screen::setSize(window.x, window.y);
            input.setScreenSize(window.x, window.y);
            t.step(2);
            if (sceneMode) {
                ASSERT_TRUE(Ui::pressButton(t.scene(), "Scene Mode"));
                t.step(2);
            }
            const glm::vec4 free = layout->layout().freePixels();
            const Extent e = planetAndRing();
            EXPECT_GE(e.left, free.x - 1.0f);
            EXPECT_LE(e.right, free.x + free.z + 1.0f);
            EXPECT_GE(e.bottom, free.y - 1.0f) << "down under the tool bar";
            EXPECT_LE(e.top, free.y + free.w + 1.0f) << "up under the top controls";
            // Framed, not lost in the middle: the ring spans most of the room one way.
            const float fill = std::max((e.right - e.left) / free.z, (e.top - e.bottom) / free.w);
            EXPECT_GT(fill, sceneMode ? 0.5f : 0.7f);
            if (sceneMode) {
                ASSERT_TRUE(Ui::pressButton(t.scene(), "Scene Mode"));
                t.step(2);
            }
        }
    }
    // Leaving Saturn brings the camera back to the usual place for the mode it is in.
    auto* orbit = t.scene().findObjectOfType<SCameraControl>();
    initializer->changeSceneMode();
    initializer->reloadPlanet(6);
    t.step(2);
    EXPECT_FLOAT_EQ(orbit->reach(), 1.0f);
    const glm::vec3 place = Camera::main(t.scene())->transform().localPosition();
    EXPECT_LT(glm::distance(place, glm::vec3(0.27f, -1.5f, -6.5f)), 1e-4f);
}

}  // namespace
}  // namespace orbiclast
