/*
 * Builds triangle meshes from formulas: surfaces of revolution for the saucer's hull and dome, and
 * a skull drawn out of a signed distance field by marching cubes. Both routes end in the same
 * order: orientOutwards settles the winding and the first normals, then sphericalUvAndTangents
 * derives texture coordinates from the positions and tangents from the normals. The finished
 * meshes sit in function-local statics, so the first call pays for the build and later calls share
 * the result.
 */
#include "assets/AttackerMeshes.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <unordered_map>

#include "procgen/MarchTables.h"

namespace orbiclast::AttackerMeshes {
namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

// Spherical texture coordinates and a tangent along the longitude, from each vertex's
// direction from the origin.
void sphericalUvAndTangents(Mesh& mesh) {
    // A vertex towards +z gets u = 0.5 and one towards +x gets 0.75; v runs from 0 at -y to 1 at
    // +y. The normals must be final by now, since each tangent is made perpendicular to one.
    const std::vector<vec3>& v = mesh.vertices();
    const std::vector<vec3>& n = mesh.normals();
    std::vector<vec2> uv(v.size());
    std::vector<vec4> tangents(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        const float len = glm::length(v[i]);
        const vec3 d = len > 0.0f ? v[i] / len : vec3(0.0f, 1.0f, 0.0f);
        // Rounding can leave d.y just beyond 1, where asin gives NaN, hence the clamp.
        uv[i] = {std::atan2(d.x, d.z) / glm::two_pi<float>() + 0.5f,
                 std::asin(std::clamp(d.y, -1.0f, 1.0f)) / glm::pi<float>() + 0.5f};
        const vec3 normal = i < n.size() ? n[i] : d;
        // A normal of +z gives a tangent of +x. Where the normal is vertical the cross product
        // vanishes, and normalizing that would give NaN, so +x stands in.
        vec3 t = glm::cross(vec3(0.0f, 1.0f, 0.0f), normal);
        if (glm::length(t) < 1e-4f) t = vec3(1.0f, 0.0f, 0.0f);
        tangents[i] = vec4(glm::normalize(t), 1.0f);
    }
    mesh.setUv(std::move(uv));
    mesh.setTangents(std::move(tangents));
}

// Flips the winding when the recomputed normals point inwards on the whole.
void orientOutwards(Mesh& mesh) {
    mesh.recalculateNormals();
    // A vote over the whole mesh: single vertices may face the origin, as on a concave part, as
    // long as the sum comes out positive.
    float outward = 0.0f;
    const std::vector<vec3>& v = mesh.vertices();
    const std::vector<vec3>& n = mesh.normals();
    for (size_t i = 0; i < v.size(); ++i) outward += glm::dot(v[i], n[i]);
    if (outward >= 0.0f) return;
    // Swapping two corners reverses a triangle. The normals computed above belong to the old
    // winding, so they are made again afterwards.
    std::vector<int32_t> t = mesh.triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    mesh.setTriangles(std::move(t));
    mesh.recalculateNormals();
}

// Zero on the surface and right in sign, but only an estimate of distance: with radii (0.7, 0.66,
// 0.8), a point 0.1 beyond the z end gives (0.9 / 0.8 - 1) * 0.66 = 0.0825. No radius may be 0.
float ellipsoid(vec3 p, vec3 c, vec3 r) {
    const vec3 q = (p - c) / r;
    return (glm::length(q) - 1.0f) * std::min({r.x, r.y, r.z});
}
float sphere(vec3 p, vec3 c, float r) {
    return glm::length(p - c) - r;
}
// `half` is the outer size, rounding included: the box is shrunk by `round` and then grown back by
// it. So `round` must not exceed the smallest half extent.
float roundBox(vec3 p, vec3 c, vec3 half, float round) {
    const vec3 q = glm::abs(p - c) - half + vec3(round);
    return glm::length(glm::max(q, vec3(0.0f))) +
           std::min(std::max(q.x, std::max(q.y, q.z)), 0.0f) - round;
}
// A minimum with a blended seam: where a and b differ by k or more it is the plain minimum, and
// where they are equal it lies k / 4 lower, so k = 0.12 adds a fillet 0.03 deep. k must not be 0.
float smoothUnion(float a, float b, float k) {
    const float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return glm::mix(b, a, h) - k * h * (1.0f - h);
}
// The counterpart of smoothUnion: a maximum of a and -b, raised by k / 4 where the two are equal,
// which rounds the rim of the cut.
float smoothCut(float a, float b, float k) {  // a minus b
    const float h = std::clamp(0.5f - 0.5f * (a + b) / k, 0.0f, 1.0f);
    return glm::mix(a, -b, h) + k * h * (1.0f - h);
}

// Samples the field on a lattice over the cube from -1 to 1, then meshes it cell by cell. With 56
// cells the step is 1/28 and there are 57 samples a side, as the corners outnumber the cells by
// one.
MeshRef marchSkull(int cells) {
    const float lo = -1.0f;
    const float step = 2.0f / static_cast<float>(cells);
    const int n = cells + 1;
    std::vector<float> field(static_cast<size_t>(n) * n * n);
    auto at = [&](int x, int y, int z) -> float& {
        return field[(static_cast<size_t>(z) * n + y) * n + x];
    };
    auto pos = [&](int x, int y, int z) {
        return vec3(lo + step * static_cast<float>(x), lo + step * static_cast<float>(y),
                    lo + step * static_cast<float>(z));
    };
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const bool border =
                    x == 0 || y == 0 || z == 0 || x == cells || y == cells || z == cells;
                // The border is outside, so the surface closes.
                at(x, y, z) = border ? 1.0f : skullDistance(pos(x, y, z));
            }
        }
    }
    std::vector<vec3> vertices;
    std::vector<int32_t> triangles;
    std::unordered_map<int64_t, int32_t> onEdge;  // lattice edge -> welded vertex
    // Neighbouring cells share edges, so the ends are put in a fixed order first and the edge is
    // named by its lower corner and axis: (2,0,0)-(1,0,0) becomes corner (1,0,0), axis 0, key 3.
    // Each edge thus yields one vertex, whichever cell asks first.
    auto vertexOn = [&](glm::ivec3 a, glm::ivec3 b) {
        if (b.x < a.x || b.y < a.y || b.z < a.z) std::swap(a, b);
        const int axis = b.x != a.x ? 0 : (b.y != a.y ? 1 : 2);
        const int64_t key =
            ((static_cast<int64_t>(a.z) * n + a.y) * n + a.x) * 3 + static_cast<int64_t>(axis);
        const auto found = onEdge.find(key);
        if (found != onEdge.end()) return found->second;
        const float fa = at(a.x, a.y, a.z);
        const float fb = at(b.x, b.y, b.z);
        // Linear estimate of the zero crossing: fa = -0.01 and fb = 0.03 give t = 0.25. One end is
        // negative and the other is not, so the divisor is not 0.
        const float t = std::clamp(fa / (fa - fb), 0.0f, 1.0f);
        vertices.push_back(glm::mix(pos(a.x, a.y, a.z), pos(b.x, b.y, b.z), t));
        const auto index = static_cast<int32_t>(vertices.size() - 1);
        onEdge.emplace(key, index);
        return index;
    };
    for (int z = 0; z < cells; ++z) {
        for (int y = 0; y < cells; ++y) {
            for (int x = 0; x < cells; ++x) {
                const glm::ivec3 cell(x, y, z);
                // One bit per corner inside the skull; the resulting number, 0 to 255, picks the
                // table row, a list of cell edges in threes ended by -1.
                int config = 0;
                for (int c = 0; c < 8; ++c) {
                    const glm::ivec3 q = cell + MarchTables::kCornerOffsets[c];
                    if (at(q.x, q.y, q.z) < 0.0f) config |= 1 << c;
                }
                const auto& row = MarchTables::triangulation[static_cast<size_t>(config)];
                for (int i = 0; row[i] != -1; ++i) {
                    const int e = row[i];
                    triangles.push_back(vertexOn(
                        cell + MarchTables::kCornerOffsets[MarchTables::cornerIndexAFromEdge[e]],
                        cell + MarchTables::kCornerOffsets[MarchTables::cornerIndexBFromEdge[e]]));
                }
            }
        }
    }
    auto mesh = std::make_shared<Mesh>("skull");
    mesh->setVertices(std::move(vertices));
    mesh->setTriangles(std::move(triangles));
    orientOutwards(*mesh);
    // The field's own gradient: smooth shading where the lattice's faces would show facets.
    std::vector<vec3> normals = mesh->normals();
    // Central differences of the field itself, not of the samples, whose border was overwritten.
    // The distance grows outwards, so the gradient does too; its scale drops out in normalizing.
    // Where it vanishes, the mesh normal stays.
    const float h = step * 0.5f;
    for (size_t i = 0; i < normals.size(); ++i) {
        const vec3 p = mesh->vertices()[i];
        const vec3 g(skullDistance(p + vec3(h, 0, 0)) - skullDistance(p - vec3(h, 0, 0)),
                     skullDistance(p + vec3(0, h, 0)) - skullDistance(p - vec3(0, h, 0)),
                     skullDistance(p + vec3(0, 0, h)) - skullDistance(p - vec3(0, 0, h)));
        if (glm::length(g) > 1e-9f) normals[i] = glm::normalize(g);
    }
    mesh->setNormals(std::move(normals));
    sphericalUvAndTangents(*mesh);
    mesh->setColors(std::vector<vec4>(mesh->vertices().size(), vec4(1.0f, 0.0f, 0.0f, 1.0f)));
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace

// Bone is joined first and the hollows are cut afterwards, since a later union would fill them
// again. Shapes given `m` are placed once at positive x and appear on both sides.
float skullDistance(const vec3& p) {
    const vec3 m(std::abs(p.x), p.y, p.z);  // mirror-symmetric about x = 0
    float d = ellipsoid(p, {0.0f, 0.18f, -0.08f}, {0.7f, 0.66f, 0.8f});  // cranium
    d = smoothUnion(d, roundBox(p, {0.0f, -0.22f, 0.36f}, {0.4f, 0.28f, 0.3f}, 0.14f), 0.12f);
    d = smoothUnion(d, ellipsoid(m, {0.42f, -0.12f, 0.4f}, {0.16f, 0.12f, 0.24f}), 0.08f);
    d = smoothUnion(d, roundBox(p, {0.0f, -0.64f, 0.34f}, {0.3f, 0.1f, 0.26f}, 0.07f), 0.1f);
    d = smoothUnion(d, roundBox(m, {0.32f, -0.45f, 0.12f}, {0.06f, 0.22f, 0.14f}, 0.05f), 0.08f);
    d = smoothCut(d, sphere(m, {0.24f, -0.02f, 0.7f}, 0.17f), 0.04f);  // eye sockets
    d = smoothCut(d, ellipsoid(p, {0.0f, -0.25f, 0.7f}, {0.07f, 0.12f, 0.16f}), 0.03f);  // nose
    d = smoothCut(d, roundBox(p, {0.0f, -0.5f, 0.66f}, {0.3f, 0.018f, 0.1f}, 0.01f), 0.01f);
    for (int i = -3; i <= 3; ++i) {  // the gaps between the teeth
        const float x = 0.075f * static_cast<float>(i);
        // Seven slots, from x = -0.225 to 0.225, cut with a plain maximum so their edges stay
        // sharp.
        d = std::max(d, -roundBox(p, {x, -0.5f, 0.67f}, {0.008f, 0.09f, 0.08f}, 0.004f));
    }
    d = smoothCut(d, ellipsoid(m, {0.62f, 0.05f, 0.2f}, {0.1f, 0.18f, 0.22f}), 0.06f);  // temples
    return d;
}

// Needs at least one segment. Each ring repeats its first point at the full turn, so the last quad
// needs no wrap-around index.
MeshRef lathe(const std::vector<vec2>& profile, int segments) {
    std::vector<vec3> vertices;
    std::vector<int32_t> triangles;
    const int rings = static_cast<int>(profile.size());
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s <= segments; ++s) {
            const float a =
                glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
            vertices.emplace_back(profile[r].x * std::cos(a), profile[r].y,
                                  profile[r].x * std::sin(a));
        }
    }
    // With 48 segments the stride is 49: the quad at ring 1, segment 0 has a = 49 and b = 98,
    // giving triangles (49, 98, 50) and (50, 98, 99). Whether that faces outwards depends on the
    // profile's direction; orientOutwards decides.
    const int stride = segments + 1;
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * stride + s;
            const int b = a + stride;
            triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    auto mesh = std::make_shared<Mesh>("lathe");
    mesh->setVertices(std::move(vertices));
    mesh->setTriangles(std::move(triangles));
    orientOutwards(*mesh);
    sphericalUvAndTangents(*mesh);
    mesh->recalculateBounds();
    return mesh;
}

const MeshRef& saucerHull() {
    static const MeshRef mesh = lathe({{0.0f, -0.1f},
                                       {0.16f, -0.09f},
                                       {0.34f, -0.05f},
                                       {0.48f, -0.01f},
                                       {0.5f, 0.0f},
                                       {0.48f, 0.015f},
                                       {0.34f, 0.05f},
                                       {0.22f, 0.07f},
                                       {0.0f, 0.075f}},
                                      48);
    return mesh;
}

const MeshRef& saucerDome() {
    std::vector<vec2> profile;
    for (int i = 0; i <= 8; ++i) {
        const float a = glm::half_pi<float>() * static_cast<float>(i) / 8.0f;
        profile.emplace_back(0.2f * std::cos(a), 0.06f + 0.16f * std::sin(a));
    }
    profile.front().x = 0.2f;
    // An extra point on the axis at the rim's height closes the dome with a flat floor, as lathe
    // adds no caps.
    profile.insert(profile.begin(), vec2(0.0f, 0.06f));
    static const MeshRef mesh = lathe(profile, 32);
    return mesh;
}

const MeshRef& skull() {
    static const MeshRef mesh = marchSkull(56);
    return mesh;
}

}  // namespace orbiclast::AttackerMeshes
