#include "procgen/TerrainFace.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <vector>

#include "platform/Random.h"

namespace orbiclast {

TerrainFace::TerrainFace(MeshRef faceMesh, int faceResolution, const glm::vec3& up)
    : mesh(std::move(faceMesh)),
      resolution(faceResolution),
      localUp(up),
      axisA(up.y, up.z, up.x),
      axisB(glm::cross(up, axisA)) {}

void TerrainFace::ConstructMesh() {
    if (!mesh) return;
    // One vertex per edge would divide by zero below.
    const int n = std::max(resolution, 2);
    const auto count = static_cast<size_t>(n) * static_cast<size_t>(n);
    std::vector<glm::vec3> vertices(count);
    std::vector<int32_t> triangles;
    triangles.reserve(static_cast<size_t>(n - 1) * static_cast<size_t>(n - 1) * 6);
    const float last = static_cast<float>(n - 1);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int i = x + y * n;
            const glm::vec3 onCube = localUp +
                                     (static_cast<float>(x) / last - 0.5f) * 2.0f * axisA +
                                     (static_cast<float>(y) / last - 0.5f) * 2.0f * axisB;
            // Never zero: the localUp component stays at +-1.
            const glm::vec3 onSphere = glm::normalize(onCube);
            float radius = 1.0f;
            if (onSphere.x > -kBand && onSphere.x < kBand)
                radius = Random::range(kBandMinRadius, 1.0f);
            vertices[static_cast<size_t>(i)] = onSphere * radius;
            if (x != n - 1 && y != n - 1) {
                triangles.insert(triangles.end(), {i, i + n + 1, i + n, i, i + 1, i + n + 1});
            }
        }
    }
    mesh->clear();
    mesh->setVertices(std::move(vertices));
    mesh->setTriangles(std::move(triangles));
    mesh->recalculateNormals();
    mesh->recalculateBounds();
}

}  // namespace orbiclast
