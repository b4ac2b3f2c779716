#include <algorithm>
#include <cmath>

#include "render/RenderFixture.h"
#include "scenes/ProcgenScenes.h"

namespace orbiclast {
namespace {

class SphereUvSeamRender : public test::RenderFixture {
protected:
    // Light/dark changes met walking across the seam, summed over latitudes -45 to 45 degrees,
    // in a window around where the seam meridian shows: wider than a stretched seam triangle,
    // narrower than a checker square (about 14 px here).
    static constexpr int kWindow = 5;
    int changesAcrossTheSeam(const Texture2D& shot) {
        const Camera* camera = Camera::main(ts.scene());
        const Transform& sphere = ts.scene().find("UvSphere")->transform();
        int changes = 0;
        for (int lat = -45; lat <= 45; lat += 3) {
            const float a = static_cast<float>(lat) * 3.14159265f / 180.0f;
            const glm::vec3 seam = sphere.transformPoint({-std::cos(a), std::sin(a), 0.0f});
            const glm::vec3 s = camera->worldToScreenPoint(seam);
            bool previous = false;
            for (int dx = -kWindow; dx <= kWindow; ++dx) {
                const bool light = brightness(at(shot, s + glm::vec3(dx, 0, 0))) > 0.5f;
                if (dx > -kWindow && light != previous) ++changes;
                previous = light;
            }
        }
        return changes;
    }
};

TEST_F(SphereUvSeamRender, SeamShowsBeforeTheRepairAndIsGoneAfter) {
    registerProcgenScenes();
    ASSERT_TRUE(ts.scene().load(kSphereUvScene));
    auto before = frames(2);
    keep(*before, "before");
    auto* lab = ts.scene().findObjectOfType<SphereUvLab>();
    ASSERT_NE(lab, nullptr);
    lab->setRepaired(true);
    auto after = frames(2);
    keep(*after, "after");
    const int seamBefore = changesAcrossTheSeam(*before);
    const int seamAfter = changesAcrossTheSeam(*after);
    // Repaired, each of the 31 latitudes crosses one square border (u = 0 is one); the broken
    // seam squeezes the whole texture into a strip of a few pixels.
    EXPECT_LE(seamAfter, 31) << "before " << seamBefore;
    EXPECT_GE(seamBefore, 2 * std::max(seamAfter, 31)) << "after " << seamAfter;
}

}  // namespace
}  // namespace orbiclast
