#include "procgen/SphereUvMapHelper.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshFilter.h"

namespace orbiclast {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kWrapSpread = 0.5f;
constexpr float kLowSide = 0.25f;

}  // namespace

glm::vec2 SphereUvMapHelper::sphereUv(const glm::vec3& p) {
    const float u = std::clamp((std::atan2(p.z, p.x) / kPi + 1.0f) / 2.0f, 0.0f, 1.0f);
    const float v = 0.5f - std::asin(std::clamp(p.y, -1.0f, 1.0f)) / kPi;
    return {u, v};
}

std::vector<int> SphereUvMapHelper::DetectWrappedUVCoordinates(const Mesh& mesh) {
    std::vector<int> out;
    const auto& uv = mesh.uv();
    if (uv.size() != mesh.vertexCount()) return out;
    const auto& indices = mesh.triangles();
    const size_t count = indices.size();
    for (size_t p = 0; p + 2 < count; p += 3) {
        const float u0 = uv[static_cast<size_t>(indices[p])].x;
        const float u1 = uv[static_cast<size_t>(indices[p + 1])].x;
        const float u2 = uv[static_cast<size_t>(indices[p + 2])].x;
        if (std::fabs(u0 - u1) > kWrapSpread || std::fabs(u0 - u2) > kWrapSpread ||
            std::fabs(u1 - u2) > kWrapSpread) {
            out.push_back(static_cast<int>(p));
        }
    }
    return out;
}

void SphereUvMapHelper::FixWrappedUV(const std::vector<int>& wrapped, Mesh& sphereMesh) {
    if (wrapped.empty() || sphereMesh.uv().size() != sphereMesh.vertexCount()) return;
    std::vector<glm::vec3> vertices = sphereMesh.vertices();
    std::vector<glm::vec2> uv = sphereMesh.uv();
    const std::vector<int32_t>& source = sphereMesh.triangles();
    std::vector<int32_t> indices = source;
    std::unordered_map<int32_t, int32_t> duplicates;
    auto last = static_cast<int32_t>(vertices.size()) - 1;
    for (const int p : wrapped) {
        if (p < 0 || static_cast<size_t>(p) + 2 >= source.size()) continue;
        for (size_t slot = static_cast<size_t>(p); slot < static_cast<size_t>(p) + 3; ++slot) {
            const int32_t v = source[slot];
            const glm::vec2 coord = sphereMesh.uv()[static_cast<size_t>(v)];
            int32_t result = v;
            if (coord.x < kLowSide) {
                if (auto it = duplicates.find(v); it != duplicates.end()) {
                    result = it->second;
                } else {
                    vertices.push_back(sphereMesh.vertices()[static_cast<size_t>(v)]);
                    uv.emplace_back(coord.x + 1.0f, coord.y);
                    ++last;
                    duplicates.emplace(v, last);
                    result = last;
                }
            }
            indices[slot] = result;
        }
    }
    // Sets replace all triangle sets by one, as the repaired index array covers them all.
    sphereMesh.setSubMeshCount(1);
    sphereMesh.setVertices(std::move(vertices));
    sphereMesh.setTriangles(std::move(indices));
    sphereMesh.setUv(std::move(uv));
}

void SphereUvMapAdder::generateUV() {
    if (!baseMesh) return;
    auto* filter = gameObject().getComponent<MeshFilter>();
    if (!filter) filter = gameObject().addComponent<MeshFilter>();
    // The filter's own instance is edited, so the source sphere stays as it was.
    filter->setSharedMesh(baseMesh);
    MeshRef m = filter->mesh();
    std::vector<glm::vec2> uv;
    uv.reserve(m->vertexCount());
    for (const glm::vec3& p : m->vertices()) uv.push_back(SphereUvMapHelper::sphereUv(p));
    m->setUv(std::move(uv));
    SphereUvMapHelper::FixWrappedUV(SphereUvMapHelper::DetectWrappedUVCoordinates(*m), *m);
    filter->setMesh(m);
    Log::info("uv changed");
}

void UvWidener::start() {
    auto* filter = gameObject().getComponent<MeshFilter>();
    if (!filter) return;
    const MeshRef& mesh = filter->mesh();
    std::vector<glm::vec2> uv = mesh->uv();
    for (glm::vec2& c : uv) c.x *= 0.5f;
    mesh->setUv(std::move(uv));
}

}  // namespace orbiclast
