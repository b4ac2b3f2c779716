#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Transform.h"
#include "render/GamePlanetFixture.h"

namespace orbiclast {
namespace {

// Craters on the real game planet.
class CraterLook : public test::GamePlanetFixture,
                   public ::testing::WithParamInterface<const char*> {
protected:
    static float difference(const glm::vec4& a, const glm::vec4& b) {
        return std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z);
    }
};

TEST_P(CraterLook, OneCraterShowsRockUnlikeTheGroundAndLeavesTheGroundAroundItsLight) {
    buildGame(GetParam());
    const glm::vec3 target = pixelOf(86.0f, 6.0f);
    const auto before = frames(2);
    const std::vector<glm::vec3> normalsBefore = hole->workingMesh()->normals();
    strike(target, 1);
    const auto after = frames(2);
    keep(*after, GetParam());

    const glm::vec4 was = at(*before, target);
    const glm::vec4 now = at(*after, target);
    EXPECT_GT(difference(now, was), 0.25f) << "the crater looks like the ground it replaced";
    // Rock, not sea: the blue of the water is gone.
    EXPECT_GT(now.x + 0.05f, now.z) << "crater " << now.x << "," << now.y << "," << now.z;

    // Faces none of whose corners moved keep their light, also those next to the crater whose
    // corners' mesh normals the strike tilted: the rim does not flash. Sampled at the centres
    // of the faces near the target that face the camera.
    const Mesh& mesh = *hole->workingMesh();
    const auto& tris = mesh.triangles();
    const Transform& globe = hole->transform();
    const glm::vec3 eye = camera->transform().position();
    int rim = 0;
    int still = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        bool moved = false;
        bool tilted = false;
        glm::vec3 centre(0.0f);
        for (size_t k = 0; k < 3; ++k) {
            const auto v = static_cast<size_t>(tris[t * 3 + k]);
            moved = moved || hole->workingVertices()[v] != hole->originals()[v];
            tilted = tilted || glm::dot(mesh.normals()[v], normalsBefore[v]) < 0.995f;
            centre += hole->originals()[v] / 3.0f;
        }
        const glm::vec3 world = globe.transformPoint(centre);
        const glm::vec3 p = camera->worldToScreenPoint(world);
        if (moved || glm::length(glm::vec2(p - target)) > 60.0f) continue;
        if (glm::dot(world, eye - world) < 0.0f) continue;  // on the far side
        ++still;
        rim += tilted ? 1 : 0;
        EXPECT_LT(difference(at(*after, p), at(*before, p)), 0.06f)
            << "untouched ground at " << p.x << "," << p.y << (tilted ? " beside the crater" : "")
            << " changed its light";
    }
    ASSERT_GT(still, 100);
    ASSERT_GT(rim, 5) << "no samples on the faces beside the crater";
}

TEST_P(CraterLook, FortyRocketsOnOneSpotExposeTheGlowingCore) {
    buildGame(GetParam());
    const glm::vec3 target = pixelOf(86.0f, 6.0f);
    strike(target, 40);
    ASSERT_GT(std::count(hole->workingColors().begin(), hole->workingColors().end(),
                         CraterDeformation::kGreen),
              0);
    const auto shot = frames(2);
    keep(*shot, GetParam());
    // The centre of the pit and a few pixels around it glow warm, far from black.
    for (const glm::vec2 d :
         {glm::vec2(0, 0), glm::vec2(2, 0), glm::vec2(-2, 0), glm::vec2(0, 2), glm::vec2(0, -2)}) {
        const glm::vec4 c = at(*shot, target + glm::vec3(d, 0.0f));
        EXPECT_GT(brightness(c), 0.4f) << "dark pit at offset " << d.x << "," << d.y;
        EXPECT_GT(c.x, 0.75f) << "not core-coloured at offset " << d.x << "," << d.y;
        EXPECT_GT(c.x, c.z + 0.3f) << "not core-coloured at offset " << d.x << "," << d.y;
    }
}

INSTANTIATE_TEST_SUITE_P(BothQualities, CraterLook, ::testing::Values("high", "low"));

}  // namespace
}  // namespace orbiclast
