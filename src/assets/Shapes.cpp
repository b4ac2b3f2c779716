/*
 * Generates simple meshes from a few dimensions, each centred on the origin. Each function fills
 * its vertex and index lists, then moves them into a new Mesh. Triangles follow one winding rule:
 * cross(second - first, third - first) points to the side the face is seen from. The shapes differ
 * in how they share vertices: the box splits them for hard edges, the sphere and ring repeat a
 * seam for their texture coordinates, and the rocket shares them all.
 */
#include "assets/Shapes.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace orbiclast {

// Lays out a grid of (rings + 1) * (segments + 1) vertices, so 8 x 4 gives 45. The first and last
// columns coincide but carry u = 0 and u = 1, and each pole is a whole row of copies. Both counts
// must be at least 1, as they are divisors.
MeshRef Shapes::sphere(float radius, int segments, int rings, bool inward) {
    auto mesh = std::make_shared<Mesh>("sphere");
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<glm::vec2> uv;
    for (int r = 0; r <= rings; ++r) {
        const float lat = -glm::half_pi<float>() + glm::pi<float>() * static_cast<float>(r) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float lon = glm::two_pi<float>() * static_cast<float>(s) / segments;
            const glm::vec3 dir(std::cos(lat) * std::cos(lon), std::sin(lat),
                                std::cos(lat) * std::sin(lon));
            v.push_back(dir * radius);
            n.push_back(inward ? -dir : dir);
            uv.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / rings);
        }
    }
    std::vector<int32_t> t;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s;
            const int b = a + row;
            // Outward faces: (a, b, a+1) winds clockwise seen from outside in this frame.
            if (inward) {
                t.insert(t.end(), {a, a + 1, b, a + 1, b + 1, b});
            } else {
                t.insert(t.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        }
    }
    // Taken before the move below, which leaves `v` without a size to rely on.
    const size_t count = v.size();
    mesh->setVertices(std::move(v));
    mesh->setUv(std::move(uv));
    mesh->setColors(std::vector<glm::vec4>(count, glm::vec4(1.0f)));
    mesh->setTriangles(std::move(t));
    // The exact normals: averaged face normals would differ between the two copies of the
    // seam column (each sees the faces on one side only) and lean at the poles, so the
    // shading would break along a meridian.
    mesh->setNormals(std::move(n));
    return mesh;
}

// Lies in the y = 0 plane with u running across the band and v around it. The first spoke is
// repeated at the end so that v can reach 1 instead of jumping back to 0.
MeshRef Shapes::annulus(float inner, float outer, int segments) {
    auto mesh = std::make_shared<Mesh>("ring");
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec3> n;
    for (int s = 0; s <= segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / segments;
        const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
        const float around = static_cast<float>(s) / segments;
        v.push_back(dir * inner);
        uv.emplace_back(0.0f, around);
        v.push_back(dir * outer);
        uv.emplace_back(1.0f, around);
        n.emplace_back(0, 1, 0);
        n.emplace_back(0, 1, 0);
    }
    std::vector<int32_t> t;
    for (int s = 0; s < segments; ++s) {
        // Inner vertices have even indices and outer ones odd, so a and a + 1 are this spoke and a
        // + 2 and a + 3 the next.
        const int a = 2 * s;
        // Both faces: the ring is seen from above and below.
        t.insert(t.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        // The same corners wound the other way, facing +y. The two sides share vertices, so the
        // underside carries the +y normal as well.
        t.insert(t.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
    }
    mesh->setVertices(std::move(v));
    mesh->setUv(std::move(uv));
    mesh->setNormals(std::move(n));
    mesh->setTriangles(std::move(t));
    return mesh;
}

// Stands in the xy plane facing -z, which both the winding and the normals must agree on.
MeshRef Shapes::quad(glm::vec2 size) {
    auto mesh = std::make_shared<Mesh>("quad");
    const glm::vec2 h = size * 0.5f;
    mesh->setVertices({{-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}});
    mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    mesh->setNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    return mesh;
}

MeshRef Shapes::box(glm::vec3 size) {
    auto mesh = std::make_shared<Mesh>("box");
    std::vector<glm::vec3> v;
    std::vector<glm::vec3> n;
    std::vector<glm::vec2> uv;
    std::vector<int32_t> t;
    const glm::vec3 h = size * 0.5f;
    // Each of the six faces gets its own four vertices, 24 in all, so that its normal stays flat
    // up to the edge.
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            glm::vec3 normal(0.0f);
            normal[axis] = side;
            glm::vec3 a(0.0f);
            glm::vec3 b(0.0f);
            a[(axis + 1) % 3] = 1.0f;
            b[(axis + 2) % 3] = 1.0f;
            const auto first = static_cast<int32_t>(v.size());
            for (const glm::vec2 corner :
                 {glm::vec2(-1, -1), glm::vec2(-1, 1), glm::vec2(1, 1), glm::vec2(1, -1)}) {
                // Builds the corner on a cube of half size 1, then scales each axis: size (2, 4,
                // 6) turns (1, -1, -1) into (1, -2, -3).
                v.push_back((normal + a * corner.x + b * corner.y) * h);
                n.push_back(normal);
                uv.emplace_back(corner * 0.5f + 0.5f);
            }
            // Clockwise seen from outside: the first triangle's cross product points out.
            const glm::vec3 turn = glm::cross(v[first + 1] - v[first], v[first + 2] - v[first]);
            // The corner order is the same for both sides of an axis, so it suits only one of
            // them. For size (2, 4, 6) the x faces give turn.x = -24, which matches the -x face
            // and flips the +x one.
            if (glm::dot(turn, normal) > 0.0f) {
                t.insert(t.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            } else {
                t.insert(t.end(), {first, first + 2, first + 1, first, first + 3, first + 2});
            }
        }
    }
    mesh->setVertices(std::move(v));
    mesh->setUv(std::move(uv));
    mesh->setNormals(std::move(n));
    mesh->setTriangles(std::move(t));
    return mesh;
}

// Points along +z: for length 1 the body runs from -0.5 to 0.2 and the nose cone from there to
// 0.5. It needs at least 3 segments to enclose a volume, and sets no texture coordinates.
MeshRef Shapes::rocket(float length, float radius, int segments) {
    auto mesh = std::make_shared<Mesh>("rocket");
    std::vector<glm::vec3> v;
    std::vector<int32_t> t;
    const float back = -length * 0.5f;
    const float shoulder = length * 0.2f;
    const float tip = length * 0.5f;
    for (int s = 0; s < segments; ++s) {
        const float a = glm::two_pi<float>() * static_cast<float>(s) / segments;
        const float x = std::cos(a) * radius;
        const float y = std::sin(a) * radius;
        v.emplace_back(x, y, back);
        v.emplace_back(x, y, shoulder);
    }
    const int tipIndex = static_cast<int>(v.size());
    v.emplace_back(0, 0, tip);
    const int tailIndex = static_cast<int>(v.size());
    v.emplace_back(0, 0, back);
    for (int s = 0; s < segments; ++s) {
        const int a0 = 2 * s;
        // The modulo joins the last side to the first, so no seam copies are needed: with 8
        // segments, s = 7 gives a1 = 0.
        const int a1 = 2 * ((s + 1) % segments);
        t.insert(t.end(), {a0, a1, a0 + 1, a1, a1 + 1, a0 + 1});  // body
        t.insert(t.end(), {a0 + 1, a1 + 1, tipIndex});            // nose
        t.insert(t.end(), {a0, tailIndex, a1});                   // tail
    }
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    // Normals come from the triangles here, so the winding above decides which way they point, and
    // shared vertices blend body, nose and tail at the rims.
    mesh->recalculateNormals();
    return mesh;
}

}  // namespace orbiclast
