/*
 * Checks the planet mesh against the longitude/latitude convention that its texture coordinates
 * and the country borders share. Texture coordinates are turned back into longitude and latitude,
 * then compared with positions and tangents computed for that place. Two frames are in play: the
 * mesh's own unit sphere, and world space, where the sphere is turned by the quality's parent yaw
 * and doubled in size. A small ray caster reads the texture coordinate under a border point, which
 * ties borders, mesh and texture together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <optional>
#include <set>

#include "assets/PlanetMesh.h"

namespace orbiclast {
namespace {

constexpr PlanetQuality kQualities[] = {PlanetQuality::Low, PlanetQuality::High};

const char* label(PlanetQuality q) {
    return q == PlanetQuality::High ? "high" : "low";
}

// Both points come from the unit sphere at the same quality, so the dot product is the cosine of
// the angle between them. Rounding can push it slightly past 1 for equal points, and acos would
// then give NaN, hence the clamp.
float greatCircleDegrees(glm::vec2 a, glm::vec2 b) {
    const glm::vec3 pa = PlanetMesh::surfacePoint(a.x, a.y, PlanetQuality::Low);
    const glm::vec3 pb = PlanetMesh::surfacePoint(b.x, b.y, PlanetQuality::Low);
    return std::acos(std::clamp(glm::dot(pa, pb), -1.0f, 1.0f)) * 180.0f / 3.14159265f;
}

// The texture coordinate a ray cast from far outside towards world point `target` reads off the
// planet mesh (scale 2 under the quality-turned parent), as the physics hit record would.
std::optional<glm::vec2> hitUv(const Mesh& mesh, PlanetQuality q, glm::vec3 target) {
    // The ray runs from outside straight at the planet's centre. A border point lies 2 units out,
    // so the origin sits 12 units out and the near surface is about 10 units along the ray.
    const glm::vec3 dir = -glm::normalize(target);
    const glm::vec3 origin = target - dir * 10.0f;
    const auto& tris = mesh.triangles();
    float best = 1e9f;
    std::optional<glm::vec2> uv;
    auto world = [&](int32_t i) {
        return 2.0f * PlanetMesh::rotateY(mesh.vertices()[static_cast<size_t>(i)],
                                          PlanetMesh::parentYaw(q));
    };
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::vec3 a = world(tris[t]), b = world(tris[t + 1]), c = world(tris[t + 2]);
        const glm::vec3 e1 = b - a, e2 = c - a;
        const glm::vec3 pv = glm::cross(dir, e2);
        const float det = glm::dot(e1, pv);
        // A determinant near zero means the ray runs parallel to the triangle's plane; skipping it
        // keeps the divisions by det finite.
        if (std::abs(det) < 1e-9f) continue;
        const glm::vec3 tv = origin - a;
        const float u = glm::dot(tv, pv) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const glm::vec3 qv = glm::cross(tv, e1);
        const float v = glm::dot(dir, qv) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float dist = glm::dot(e2, qv) / det;
        // The ray leaves through the far side too, so the smallest positive distance decides which
        // triangle counts as hit.
        if (dist <= 0.0f || dist >= best) continue;
        best = dist;
        const auto& uvs = mesh.uv();
        // u and v are the weights of the second and third corner, and the first gets the rest: u
        // 0.2 and v 0.3 leave it 0.5.
        uv = uvs[static_cast<size_t>(tris[t])] * (1.0f - u - v) +
             uvs[static_cast<size_t>(tris[t + 1])] * u + uvs[static_cast<size_t>(tris[t + 2])] * v;
    }
    return uv;
}

TEST(PlanetMeshTest, VerticesSitWhereTheirTextureCoordinateSays) {
    for (PlanetQuality q : kQualities) {
        SCOPED_TRACE(label(q));
        const MeshRef mesh = PlanetMesh::build(q);
        ASSERT_EQ(mesh->uv().size(), mesh->vertexCount());
        for (size_t i = 0; i < mesh->vertexCount(); ++i) {
            const glm::vec2 uv = mesh->uv()[i];
            const glm::vec2 ll = PlanetMesh::longitudeLatitudeOf(uv);
            const glm::vec3 expected = PlanetMesh::surfacePoint(ll.x, ll.y, q);
            ASSERT_LT(glm::length(mesh->vertices()[i] - expected), 1e-5f) << "vertex " << i;
            ASSERT_NEAR(glm::length(mesh->normals()[i]), 1.0f, 1e-5f);
            // On a unit sphere around the origin the outward normal equals the position.
            ASSERT_LT(glm::length(mesh->normals()[i] - mesh->vertices()[i]), 1e-5f);
        }
    }
}

TEST(PlanetMeshTest, UvFollowsLongitudeAndLatitude) {
    struct Case {
        float lon, lat;
        glm::vec2 uv;
    };
    const Case cases[] = {
        {0, 0, {0.5f, 0.5f}}, {-180, -90, {0, 0}}, {180, 90, {1, 1}}, {90, 45, {0.75f, 0.75f}}};
    // Longitude maps to (lon + 180) / 360 and latitude to (lat + 90) / 180, so (90, 45) gives 270
    // / 360 and 135 / 180, both 0.75.
    for (const Case& c : cases) {
        const glm::vec2 uv = PlanetMesh::uvOf(c.lon, c.lat);
        EXPECT_NEAR(uv.x, c.uv.x, 1e-6f);
        EXPECT_NEAR(uv.y, c.uv.y, 1e-6f);
        const glm::vec2 back = PlanetMesh::longitudeLatitudeOf(uv);
        EXPECT_NEAR(back.x, c.lon, 1e-4f);
        EXPECT_NEAR(back.y, c.lat, 1e-4f);
    }
}

// After the quality rotation the surface point of (lon, lat) is the border point of (lon, lat).
TEST(PlanetMeshTest, SurfaceMatchesCountryBordersForBothQualities) {
    for (PlanetQuality q : kQualities) {
        SCOPED_TRACE(label(q));
        for (float lat = -80.0f; lat <= 80.0f; lat += 20.0f)
            for (float lon = -180.0f; lon < 180.0f; lon += 15.0f)
                ASSERT_LT(glm::length(PlanetMesh::worldPoint(lon, lat, q) -
                                      PlanetMesh::borderPoint(lon, lat)),
                          1e-4f)
                    << lon << ", " << lat;
    }
    // Border points as the country map draws them: (lon 0, lat 0) at (1, 0, 0) turned 180 degrees.
    EXPECT_LT(glm::length(PlanetMesh::borderPoint(0, 0) - glm::vec3(-2, 0, 0)), 1e-5f);
    EXPECT_LT(glm::length(PlanetMesh::borderPoint(90, 0) - glm::vec3(0, 0, -2)), 1e-5f);
    EXPECT_LT(glm::length(PlanetMesh::borderPoint(0, 90) - glm::vec3(0, 2, 0)), 1e-5f);
    // The high mesh is the low one turned by +90 degrees (what the skull mesh gets on "high").
    const glm::vec3 low = PlanetMesh::surfacePoint(30, 10, PlanetQuality::Low);
    EXPECT_LT(glm::length(PlanetMesh::rotateY(low, 90) -
                          PlanetMesh::surfacePoint(30, 10, PlanetQuality::High)),
              1e-5f);
}

// A ray at the border point of (lon, lat) hits the mesh where the texture coordinate says
// (lon, lat), within a degree, on both quality meshes.
TEST(PlanetMeshTest, HitTextureCoordinatesAgreeWithBorders) {
    const glm::vec2 places[] = {{0, 0},    {10, 23},    {-60, -5}, {-150, 0}, {134, -25},
                                {179, 40}, {-179, -40}, {-35, 70}, {100, -75}};
    for (PlanetQuality q : kQualities) {
        SCOPED_TRACE(label(q));
        const MeshRef mesh = PlanetMesh::build(q);
        for (glm::vec2 place : places) {
            const auto uv = hitUv(*mesh, q, PlanetMesh::borderPoint(place.x, place.y));
            ASSERT_TRUE(uv.has_value());
            // Measured along the sphere because longitudes mislead near the date line and the
            // poles: 179 and -179 differ by 358 but lie at most 2 degrees apart.
            EXPECT_LT(greatCircleDegrees(PlanetMesh::longitudeLatitudeOf(*uv), place), 1.0f)
                << place.x << ", " << place.y;
        }
    }
}

TEST(PlanetMeshTest, TrianglesFaceOutwardAndRecomputedNormalsAgree) {
    for (PlanetQuality q : kQualities) {
        SCOPED_TRACE(label(q));
        // A copy, because the normals are recalculated in place below; the analytic ones are
        // copied out before that for the same reason.
        Mesh mesh = *PlanetMesh::build(q);
        const auto& v = mesh.vertices();
        const auto& tris = mesh.triangles();
        // Collects the vertices within about a quarter of a degree of either pole.
        std::set<int32_t> poles;
        for (size_t i = 0; i < v.size(); ++i)
            if (std::abs(v[i].y) > 0.99999f) poles.insert(static_cast<int32_t>(i));
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const glm::vec3 a = v[static_cast<size_t>(tris[t])],
                            b = v[static_cast<size_t>(tris[t + 1])],
                            c = v[static_cast<size_t>(tris[t + 2])];
            // The cross product points along the face normal and a + b + c points from the centre
            // through the triangle, so a positive product means counter-clockwise winding seen
            // from outside. A triangle with no area gives 0 and fails as well.
            ASSERT_GT(glm::dot(glm::cross(b - a, c - a), a + b + c), 0.0f) << "triangle " << t / 3;
            // Crater patches grow around a triangle's first corner: never a pole vertex.
            ASSERT_EQ(poles.count(tris[t]), 0u) << "triangle " << t / 3;
        }
        const std::vector<glm::vec3> analytic = mesh.normals();
        mesh.recalculateNormals();
        for (size_t i = 0; i < v.size(); ++i)
            ASSERT_GT(glm::dot(mesh.normals()[i], analytic[i]), 0.95f) << "vertex " << i;
    }
}

TEST(PlanetMeshTest, TangentsRunAlongUAndBitangentsAlongV) {
    for (PlanetQuality q : kQualities) {
        SCOPED_TRACE(label(q));
        const MeshRef mesh = PlanetMesh::build(q);
        for (size_t i = 0; i < mesh->vertexCount(); ++i) {
            const glm::vec2 ll = PlanetMesh::longitudeLatitudeOf(mesh->uv()[i]);
            // Close to a pole the east step shrinks towards nothing and a half-degree step north
            // could cross the pole, so neither gives a usable direction.
            if (std::abs(ll.y) > 89.0f) continue;
            const glm::vec3 east = PlanetMesh::surfacePoint(ll.x + 0.5f, ll.y, q) -
                                   PlanetMesh::surfacePoint(ll.x - 0.5f, ll.y, q);
            const glm::vec3 north = PlanetMesh::surfacePoint(ll.x, ll.y + 0.5f, q) -
                                    PlanetMesh::surfacePoint(ll.x, ll.y - 0.5f, q);
            const glm::vec4 t = mesh->tangents()[i];
            ASSERT_GT(glm::dot(glm::vec3(t), glm::normalize(east)), 0.99f) << "vertex " << i;
            // t.w holds the handedness as a sign: it turns the product of normal and tangent into
            // the bitangent, which must point north because v grows with latitude.
            ASSERT_GT(
                glm::dot(glm::cross(mesh->normals()[i], glm::vec3(t)) * t.w, glm::normalize(north)),
                0.99f);
        }
    }
}

// The crater patch (one-ring of a vertex) near the equator must stay large enough to see and
// small enough to read as a crater; the bounds are world units at planet scale 2.
TEST(PlanetMeshTest, CraterPatchSizeSuitsTheDefaultView) {
    struct Case {
        PlanetQuality q;
        float minWidth, maxWidth;
    };
    for (const Case& c :
         {Case{PlanetQuality::Low, 0.35f, 0.8f}, Case{PlanetQuality::High, 0.15f, 0.4f}}) {
        SCOPED_TRACE(label(c.q));
        const MeshRef mesh = PlanetMesh::build(c.q);
        const auto& tris = mesh->triangles();
        // The vertex closest to (lon 0, lat 0) and every vertex sharing a triangle with it.
        const glm::vec3 target = PlanetMesh::surfacePoint(0.0f, 0.0f, c.q);
        size_t centre = 0;
        for (size_t i = 0; i < mesh->vertexCount(); ++i)
            if (glm::length(mesh->vertices()[i] - target) <
                glm::length(mesh->vertices()[centre] - target))
                centre = i;
        std::set<int32_t> patch;
        for (size_t p = 0; p < tris.size(); ++p) {
            if (static_cast<size_t>(tris[p]) != centre) continue;
            // Rounds the index position down to the start of its triangle: position 7 gives 6, so
            // corners 6, 7 and 8 join the patch.
            const size_t b = p - p % 3;
            patch.insert({tris[b], tris[b + 1], tris[b + 2]});
        }
        // The width is the largest distance between two patch vertices, doubled from mesh units to
        // world scale.
        float width = 0.0f;
        for (int32_t a : patch)
            for (int32_t b : patch)
                width =
                    std::max(width, 2.0f * glm::length(mesh->vertices()[static_cast<size_t>(a)] -
                                                       mesh->vertices()[static_cast<size_t>(b)]));
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
    }
}

// The match is case-sensitive, and the texts tried here other than "high" give Low, the empty one
// included.
TEST(PlanetMeshTest, QualityTextFollowsTheGameState) {
    EXPECT_EQ(PlanetMesh::qualityOf("high"), PlanetQuality::High);
    EXPECT_EQ(PlanetMesh::qualityOf("low"), PlanetQuality::Low);
    EXPECT_EQ(PlanetMesh::qualityOf("High"), PlanetQuality::Low);
    EXPECT_EQ(PlanetMesh::qualityOf(""), PlanetQuality::Low);
    // The -90 degrees cancel the +90 built into the high mesh, so both qualities show a longitude
    // in the same world direction.
    EXPECT_FLOAT_EQ(
        PlanetMesh::parentYaw(PlanetQuality::High) - PlanetMesh::parentYaw(PlanetQuality::Low),
        -90.0f);
}

}  // namespace
}  // namespace orbiclast
