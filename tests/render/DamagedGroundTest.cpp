#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "deformation/DamageMarkers.h"
#include "planet/DamagedGround.h"
#include "platform/MeshRenderer.h"
#include "render/GamePlanetFixture.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

// The real game planet with its ground drawn apart from its damage: after every kind of
// change the picture must be the planet drawn whole, and the triangles shaded as damage only
// those where something happened.
class DamagedGroundLook : public test::GamePlanetFixture,
                          public ::testing::WithParamInterface<const char*> {
protected:
    void build(const std::string& quality) {
        buildGame(quality);
        ground = planet->getComponent<DamagedGround>();
        tools = ts.scene().findObjectOfType<EffectsController>();
        ASSERT_TRUE(ground && tools);
    }

    // A rocket's scorch mark where the tools lay it for a tap at `pixel`, without a crater;
    // false when the tap misses the planet.
    bool scorch(const glm::vec3& pixel) {
        const auto hit = Physics::raycast(camera->screenPointToRay(pixel));
        if (!hit) return false;
        const glm::vec2 point =
            DamageMarkers::mapToTexture(hit->textureCoord, GameInstance::getInstance().quality);
        DamageMarkers::of(*tools->damageMarkerParent.get())
            ->create(*tools->damageMarkerTemplate, {point.x, point.y, 0.0f});
        return true;
    }

    // The frame drawn as the game draws it, and the same moment with the planet drawn whole.
    std::pair<std::shared_ptr<Texture2D>, std::shared_ptr<Texture2D>> bothWays() {
        auto split = frames(2);
        ground->setEnabled(false);
        planet->getComponent<MeshRenderer>()->setAddedKeyword("");
        // The same moment drawn again: nothing may move in between.
        renderer->render(ts.scene());
        auto whole = renderer->readPixels();
        window->swapBuffers();
        ground->setEnabled(true);
        return {split, whole};
    }

    // Pixels whose colour differs by more than 2 of 255 in a channel.
    static int differing(const Texture2D& a, const Texture2D& b) {
        int n = 0;
        const auto& x = a.rawData();
        const auto& y = b.rawData();
        for (size_t i = 0; i + 3 < x.size() && i + 3 < y.size(); i += 4) {
            int d = 0;
            for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(x[i + k]) - int(y[i + k])));
            if (d > 2) ++n;
        }
        return n;
    }

    DamagedGround* ground = nullptr;
    EffectsController* tools = nullptr;
};

TEST_P(DamagedGroundLook, LooksAsThePlanetDrawnWholeWhateverHappened) {
    build(GetParam());
    const size_t all = hole->workingMesh()->triangleCount();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool anyTriangles;
    };
    const std::vector<Step> steps = {
        {"untouched", [] {}, false},
        {"one crater", [&] { strike(pixelOf(86.0f, 6.0f), 1); }, true},
        {"forty rockets on a spot: the core shows", [&] { strike(pixelOf(70.0f, -20.0f), 40); },
         true},
        {"a scorch mark on untouched ground, high up",
         [&] { ASSERT_TRUE(scorch(pixelOf(100.0f, 45.0f))); }, true},
        {"repaired: the triangles stay drawn apart",
         [&] {
             const auto hit = Physics::raycast(camera->screenPointToRay(pixelOf(86.0f, 6.0f)));
             ASSERT_TRUE(hit.has_value());
             hole->fixMesh(*hit);
         },
         true},
        {"a reload: a fresh mesh and no markers, nothing left to draw apart",
         [&] {
             for (Transform* mark : tools->damageMarkerParent.get()->transform().children()) {
                 ts.scene().destroy(&mark->gameObject());
             }
             hole->resetMesh();
         },
         false},
    };
    size_t before = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const auto [split, whole] = bothWays();
        keep(*split, std::string(GetParam()) + "-" + std::to_string(&step - steps.data()));
        EXPECT_STREQ(ground->mode(), "split");
        // The high quality's untouched ground is ray-cast: its round outline and exact texture
        // coordinates differ from the facets' only at the limb and where a mip level flips.
        const bool rayCast = std::string(GetParam()) == "high";
        EXPECT_EQ(planet->getComponent<MeshRenderer>()->sphereImpostor() > 0.0f, rayCast);
        const auto pixels = static_cast<int>(split->width() * split->height());
        EXPECT_LE(differing(*split, *whole), rayCast ? pixels / 200 : 0);
        EXPECT_EQ(ground->triangles() > 0, step.anyTriangles);
        // A crater's rim and ejecta are part of what happened; on the coarse mesh they cover
        // a few more triangles.
        EXPECT_LT(ground->triangles(), all / 8) << "only what happened is shaded as damage";
        if (step.anyTriangles && before > 0) {
            EXPECT_GE(ground->triangles(), before);
        }
        before = ground->triangles();
    }
}

// Damage over a large share of the globe: drawing it twice would cost more than drawing the
// planet whole once, so the planet is drawn whole.
TEST_P(DamagedGroundLook, DamageOverMuchOfTheGlobeDrawsThePlanetWhole) {
    build(GetParam());
    DamageMarkers* plane = DamageMarkers::of(*tools->damageMarkerParent.get());
    for (float x = -2.2f; x < 2.2f; x += 0.3f) {
        for (float y = -1.2f; y < 1.2f; y += 0.3f) {
            plane->create(*tools->damageMarkerTemplate, {x, y, 0.0f});
        }
    }
    const auto [split, whole] = bothWays();
    EXPECT_STREQ(ground->mode(), "whole");
    EXPECT_EQ(planet->getComponent<MeshRenderer>()->addedKeyword(), "");
    EXPECT_EQ(differing(*split, *whole), 0);
}

// The high quality's untouched ground is ray-cast on a few large triangles, untouched or
// beside a crater: a software rasterizer shades whole 4x4 blocks on every triangle's edges, so
// the mesh's small triangles cost it more than twice the pixels they cover.
TEST_F(DamagedGroundLook, RayCastGroundShadesLittleMoreThanItCovers) {
    build("high");
    if (!renderer->setCountFragments(true)) {
        GTEST_SKIP() << "the driver has no pipeline statistics";
    }
    struct Count {
        uint64_t shaded = 0, passed = 0, sphere = 0;
    };
    auto count = [&] {
        frames(2);
        Count c;
        for (const RenderStats::ProgramFragments& p : renderer->stats().fragmentsByProgram) {
            if (p.program.rfind("planet", 0) != 0) continue;
            c.shaded += p.shaded;
            c.passed += p.passed;
            if (p.program.find("SPHERE_IMPOSTOR") != std::string::npos) c.sphere += p.passed;
        }
        return c;
    };
    const Count untouched = count();
    ASSERT_GT(untouched.passed, 0u);
    EXPECT_EQ(untouched.sphere, untouched.passed);
    EXPECT_LE(static_cast<double>(untouched.shaded), 1.3 * static_cast<double>(untouched.passed));

    // Beside a crater the patch's own triangles are drawn too; still less than the mesh.
    strike(pixelOf(86.0f, 6.0f), 1);
    const Count struck = count();
    DamagedGround::rayCastGround = false;
    const Count mesh = count();
    DamagedGround::rayCastGround = true;
    EXPECT_GT(struck.sphere, struck.passed / 2) << "most of the globe is the ray-cast sphere";
    EXPECT_EQ(mesh.sphere, 0u);
    EXPECT_LT(struck.shaded, mesh.shaded * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(BothQualities, DamagedGroundLook, ::testing::Values("high", "low"));

}  // namespace
}  // namespace orbiclast
