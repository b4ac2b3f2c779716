// Normals of a blend of two shapes against a full recompute of the blended positions.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "support/UvSphere.h"
#include "tools/MorphNormals.h"

namespace orbiclast {
namespace {

// A recompute of `from`'s triangles at from + t (to - from) (vertices beyond `to` stay).
std::vector<glm::vec3> recomputed(const Mesh& from, const std::vector<glm::vec3>& to, float t) {
    Mesh blend(from);
    std::vector<glm::vec3> p = from.vertices();
    for (size_t i = 0; i < p.size() && i < to.size(); ++i) p[i] += t * (to[i] - p[i]);
    blend.setVertices(p);
    blend.recalculateNormals();
    return blend.normals();
}

float worstGap(const std::vector<glm::vec3>& a, const std::vector<glm::vec3>& b) {
    EXPECT_EQ(a.size(), b.size());
    float worst = 0.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        worst = std::max(worst, glm::distance(a[i], b[i]));
    }
    return worst;
}

TEST(MorphNormals, MatchARecomputeOfTheBlendAtEveryWeight) {
    // A sphere turning into a lumpy, squashed one, in two triangle sets.
    const MeshRef sphere = test::makeUvSphere(12, 24);
    std::vector<int32_t> all = sphere->triangles();
    const auto half = static_cast<std::ptrdiff_t>(all.size() / 6 * 3);
    Mesh from(*sphere);
    from.setSubMeshCount(2);
    from.setTriangles({all.begin(), all.begin() + half}, 0);
    from.setTriangles({all.begin() + half, all.end()}, 1);
    std::vector<glm::vec3> to = sphere->vertices();
    for (size_t i = 0; i < to.size(); ++i) {
        const glm::vec3 p = to[i];
        to[i] =
            glm::vec3(0.8f * p.x, 0.3f * p.y, 0.6f * p.z) * (1.0f + 0.2f * std::sin(9.0f * p.x));
    }
    MorphNormals normals(from, to);
    ASSERT_EQ(normals.vertexCount(), from.vertexCount());
    std::vector<glm::vec3> out;
    for (const float t : {0.0f, 2e-5f, 0.1f, 0.5f, 0.97f, 1.0f}) {
        SCOPED_TRACE(t);
        normals.write(t, out);
        EXPECT_LT(worstGap(out, recomputed(from, to, t)), 1e-5f);
    }
}

TEST(MorphNormals, KeepVerticesWithoutATargetSkipBadCornersAndZeroWhatVanishes) {
    // Two faces sharing an edge fold flat onto each other at t = 1 (their normals cancel at
    // the shared corners); a third face names a vertex that does not exist; vertex 4 has no
    // target and stays; vertex 5 is on no face.
    Mesh from;
    from.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0.5f}, {2, 2, 0}, {5, 5, 5}});
    from.setTriangles({0, 1, 2, 0, 3, 1, 1, 9, 2, 1, 4, 2});
    const std::vector<glm::vec3> to = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}};
    MorphNormals normals(from, to);
    std::vector<glm::vec3> out;
    for (const float t : {0.0f, 0.4f, 1.0f}) {
        SCOPED_TRACE(t);
        normals.write(t, out);
        EXPECT_LT(worstGap(out, recomputed(from, to, t)), 1e-6f);
        EXPECT_EQ(out[5], glm::vec3(0.0f));
    }
    EXPECT_EQ(out[0], glm::vec3(0.0f)) << "the folded faces cancel";
}

}  // namespace
}  // namespace orbiclast
