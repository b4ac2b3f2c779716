#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Physics.h"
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

TEST_P(CraterLook, OneCraterIsARoundPitWithALitRimAndLeavesTheGroundBeyondItsLight) {
    buildGame(GetParam());
    const glm::vec3 target = pixelOf(86.0f, 6.0f);
    const auto before = frames(2);
    strike(target, 1);
    const auto after = frames(2);
    keep(*after, GetParam());

    // The struck patch: its middle and how far it reaches, on the screen.
    const Mesh& mesh = *hole->workingMesh();
    const Transform& globe = hole->transform();
    glm::vec3 middle(0.0f);
    int moved = 0;
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        if (hole->workingVertices()[v] == hole->originals()[v]) continue;
        middle += hole->originals()[v];
        ++moved;
    }
    ASSERT_GT(moved, 3);
    middle /= static_cast<float>(moved);
    float patch = 0.0f;
    for (size_t v = 0; v < mesh.vertexCount(); ++v) {
        if (hole->workingVertices()[v] == hole->originals()[v]) continue;
        patch = std::max(patch, glm::distance(hole->originals()[v], middle));
    }
    const glm::vec3 centre = camera->worldToScreenPoint(globe.transformPoint(middle));
    const glm::vec3 side = camera->worldToScreenPoint(globe.transformPoint(
        middle + glm::normalize(glm::cross(middle, glm::vec3(0, 1, 0))) * patch));
    const float reach = glm::length(glm::vec2(side - centre));  // pixels per patch extent
    ASSERT_GT(reach, 2.0f);

    const glm::vec4 was = at(*before, centre);
    const glm::vec4 now = at(*after, centre);
    EXPECT_GT(difference(now, was), 0.25f) << "the crater looks like the ground it replaced";
    // Rock or glow, not sea: the blue of the water is gone.
    EXPECT_GT(now.x + 0.05f, now.z) << "crater " << now.x << "," << now.y << "," << now.z;

    // Round: at the same distance from the impact the pit looks alike all round, whichever
    // triangles the strike moved (a hexagon's corners and sides once differed by far). Each
    // direction averages a band across the wall, so the rock's grain does not count.
    float lo = 1e9f;
    float hi = -1e9f;
    for (int a = 0; a < 12; ++a) {
        const float angle = static_cast<float>(a) * 0.5236f;
        const glm::vec3 d(std::cos(angle), std::sin(angle), 0.0f);
        float sum = 0.0f;
        for (const float out : {0.8f, 1.0f, 1.2f, 1.4f, 1.6f}) {
            sum += brightness(at(*after, centre + d * out * reach)) / 5.0f;
        }
        lo = std::min(lo, sum);
        hi = std::max(hi, sum);
    }
    EXPECT_LT(hi - lo, 0.2f) << "the pit is not round";
    // A lip of pale rock just outside the pit is brighter than the pit's middle ring.
    float lip = 0.0f;
    float inner = 0.0f;
    for (int a = 0; a < 12; ++a) {
        const float angle = static_cast<float>(a) * 0.5236f;
        const glm::vec3 d(std::cos(angle), std::sin(angle), 0.0f);
        lip += brightness(at(*after, centre + d * 2.15f * reach)) / 12.0f;
        inner += brightness(at(*after, centre + d * 1.2f * reach)) / 12.0f;
    }
    EXPECT_GT(lip, inner + 0.05f) << "no lit rim";

    // Beyond the rim and its ejecta (about four and a half times the patch) the ground keeps its
    // light, also on the faces whose mesh normals the strike tilted.
    int still = 0;
    // On the globe only: the moon moves on beside it.
    const glm::vec3 globeCentre = camera->worldToScreenPoint(globe.position());
    const glm::vec3 eye = camera->transform().position();
    float disc = 0.0f;
    for (const glm::vec3& v : hole->originals()) {
        const glm::vec3 world = globe.transformPoint(v);
        if (glm::dot(world - globe.position(), eye - world) < 0.0f) continue;  // far side
        disc =
            std::max(disc, glm::length(glm::vec2(camera->worldToScreenPoint(world) - globeCentre)));
    }
    disc *= 0.85f;
    const int span = static_cast<int>(4.5f * reach) + 40;
    for (int y = -span; y <= span; y += 2) {
        for (int x = -span; x <= span; x += 2) {
            const glm::vec3 p = centre + glm::vec3(x, y, 0);
            const float d = glm::length(glm::vec2(x, y));
            if (d < 4.5f * reach || d > static_cast<float>(span)) continue;
            if (glm::length(glm::vec2(p - globeCentre)) > disc) continue;
            ++still;
            EXPECT_LT(difference(at(*after, p), at(*before, p)), 0.06f)
                << "ground at " << p.x << "," << p.y << " changed its light";
        }
    }
    ASSERT_GT(still, 20);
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

// The pit's picture follows the mesh: a repair that puts the patch back takes the crater with
// it, so no rim or glow is left on mended ground.
TEST_P(CraterLook, ARepairedPitLeavesNoCraterBehind) {
    buildGame(GetParam());
    const glm::vec3 target = pixelOf(86.0f, 6.0f);
    strike(target, 1);
    frames(1);
    auto craterVertices = [&] {
        const auto& slots = hole->workingMesh()->tangents();
        return std::count_if(slots.begin(), slots.end(),
                             [](const glm::vec4& t) { return t.w > 0.0f; });
    };
    EXPECT_GT(craterVertices(), 6);
    const auto hit = Physics::raycast(camera->screenPointToRay(target));
    ASSERT_TRUE(hit.has_value());
    hole->fixMesh(*hit);
    frames(1);
    EXPECT_EQ(craterVertices(), 0);
}

// The opening's outline runs through the still vertices next to the moved ones; each of them
// lies inside the rim (at most 1 crater radius out), so the round mouth the shader darkens
// takes in the whole outline and no corner of it shows past the soft edge, from any side.
TEST_P(CraterLook, TheOpeningLiesInsideTheRoundMouth) {
    buildGame(GetParam());
    for (const glm::vec2 place : {glm::vec2(86.0f, 6.0f), glm::vec2(60.0f, -25.0f)}) {
        strike(pixelOf(place.x, place.y), 1);
    }
    frames(1);
    const Mesh& mesh = *hole->workingMesh();
    const auto& slots = mesh.tangents();
    auto moved = [&](size_t v) { return hole->workingVertices()[v] != hole->originals()[v]; };
    int outline = 0;
    float farthest = 0.0f;
    const auto& triangles = mesh.triangles();
    for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
        bool any = false;
        for (size_t k = 0; k < 3; ++k) any = any || moved(static_cast<size_t>(triangles[t + k]));
        if (!any) continue;
        for (size_t k = 0; k < 3; ++k) {
            const auto v = static_cast<size_t>(triangles[t + k]);
            if (moved(v)) continue;
            ++outline;
            EXPECT_GT(slots[v].w, 0.0f) << "an outline vertex of no crater";
            farthest = std::max(farthest, glm::length(glm::vec3(slots[v])));
        }
    }
    ASSERT_GT(outline, 12);
    EXPECT_LE(farthest, 1.0f + 1e-4f) << "a corner of the opening lies outside the mouth";
    EXPECT_GT(farthest, 0.9f) << "the mouth is far wider than the opening";
}

INSTANTIATE_TEST_SUITE_P(BothQualities, CraterLook, ::testing::Values("high", "low"));

}  // namespace
}  // namespace orbiclast
