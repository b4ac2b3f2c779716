#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "platform/Mesh.h"

namespace orbiclast::test {

// A UV sphere of `radius` around the origin with `rings` latitude bands (north pole +y first)
// and `segments` longitude steps. Vertices are rows of `segments + 1`: the first and last of a
// row are twins on the texture seam, and each pole row holds `segments + 1` twins at the pole.
// Pole bands have one triangle per segment, the others two, all facing outwards.
// u runs with longitude, v from 1 at the north pole to 0 at the south pole.
inline MeshRef makeUvSphere(int rings, int segments, float radius = 1.0f) {
    constexpr float kPi = 3.14159265358979f;
    auto mesh = std::make_shared<Mesh>("uv sphere");
    std::vector<glm::vec3> pos;
    std::vector<glm::vec3> nrm;
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> tan;
    for (int r = 0; r <= rings; ++r) {
        const float theta = kPi * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            // The seam column repeats the first one exactly, so twins share their position.
            const int sw = s == segments ? 0 : s;
            const float phi = 2.0f * kPi * static_cast<float>(sw) / static_cast<float>(segments);
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        std::sin(theta) * std::sin(phi));
            if (r == 0) n = glm::vec3(0, 1, 0);
            if (r == rings) n = glm::vec3(0, -1, 0);
            pos.push_back(n * radius);
            nrm.push_back(n);
            uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                            1.0f - static_cast<float>(r) / static_cast<float>(rings));
            tan.emplace_back(-std::sin(phi), 0.0f, std::cos(phi), -1.0f);
        }
    }
    std::vector<int32_t> tris;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s;
            const int b = a + 1;
            const int c = a + row;
            const int d = c + 1;
            if (r != 0) tris.insert(tris.end(), {a, b, c});
            if (r != rings - 1) tris.insert(tris.end(), {b, d, c});
        }
    }
    mesh->setVertices(std::move(pos));
    mesh->setTriangles(std::move(tris));
    mesh->setUv(std::move(uv));
    mesh->setNormals(std::move(nrm));
    mesh->setTangents(std::move(tan));
    return mesh;
}

inline int uvSphereTriangleCount(int rings, int segments) {
    return 2 * segments * (rings - 1);
}

}  // namespace orbiclast::test
