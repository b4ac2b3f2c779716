#include "procgen/SPlanetMeshModifier.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <string>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Physics.h"

namespace orbiclast {

MeshRef SPlanetMeshModifier::copyMesh(const Mesh& mesh) {
    auto m = std::make_shared<Mesh>(mesh.name());
    m->setVertices(mesh.vertices());
    m->setTriangles(mesh.triangles());
    m->setUv(mesh.uv());
    m->setNormals(mesh.normals());
    m->setColors(mesh.colors());
    m->setTangents(mesh.tangents());
    m->recalculateBounds();
    return m;
}

void SPlanetMeshModifier::update() {
    if (!Input::getButtonDown("Fire1")) return;
    int triangle = -1;
    if (Camera* camera = Camera::main()) {
        const auto hit = Physics::raycast(camera->screenPointToRay(Input::mousePosition()));
        if (hit && hit->gameObject() == &gameObject()) {
            triangle = hit->triangleIndex;
            hitPoints.push_back(hit->point);
        }
    }
    press(triangle);
}

void SPlanetMeshModifier::onValidate() {
    Log::info("validated");
    reMesh();
}

void SPlanetMeshModifier::press(int triangle) {
    if (triangle >= 0 && baseMesh) {
        const auto baseCount = static_cast<int>(baseMesh->triangleCount());
        const int repeat = triangle - baseCount;
        if (repeat >= 0 && static_cast<size_t>(repeat) < set1Source_.size()) {
            triangle = set1Source_[static_cast<size_t>(repeat)];
        }
        trianglesHit.push_back(triangle);
    }
    reMesh();
}

void SPlanetMeshModifier::buildAdjacency() {
    if (adjacencyOf_ == baseMesh.get() && adjacencyVersion_ == baseMesh->version()) return;
    uses_.assign(baseMesh->vertexCount(), {});
    const auto& t = baseMesh->triangles();
    for (size_t l = 0; l < t.size(); ++l) {
        const auto v = static_cast<size_t>(t[l]);
        if (v < uses_.size()) uses_[v].push_back(static_cast<int>(l));
    }
    adjacencyOf_ = baseMesh.get();
    adjacencyVersion_ = baseMesh->version();
}

void SPlanetMeshModifier::reMesh() {
    const Mesh empty;
    const Mesh& base = baseMesh ? *baseMesh : empty;
    MeshRef m = copyMesh(base);
    std::vector<int32_t> set0 = base.triangles();
    m->setSubMeshCount(2);
    m->setTriangles(set0, 0);
    const std::vector<int32_t>& t = set0;
    std::vector<glm::vec3> v = base.vertices();

    float shortest = 1.0f;
    float longest = 0.0f;
    for (const glm::vec3& p : v) {
        const float length = glm::length(p);
        // A vertex at the origin has no direction: its normalised length counts as 0.
        const float unit = length > 0.0f ? glm::length(p / length) : 0.0f;
        shortest = std::min(shortest, unit);
        longest = std::max(longest, unit);
    }
    if (!v.empty()) {
        Log::debug("normalised vertex lengths " + std::to_string(shortest) + " to " +
                   std::to_string(longest) + " over " + std::to_string(v.size()) + " vertices");
    }

    const auto triangleCount = static_cast<int>(t.size() / 3);
    std::vector<int32_t> hitVertices;
    for (const int hit : trianglesHit) {
        if (hit < 0 || hit >= triangleCount) continue;
        hitVertices.push_back(t[static_cast<size_t>(hit) * 3]);
    }
    if (baseMesh) buildAdjacency();

    std::vector<int32_t> s;
    set1Source_.clear();
    for (const int32_t h : hitVertices) {
        v[static_cast<size_t>(h)].z *= 0.1f;
        for (const int l : uses_[static_cast<size_t>(h)]) {
            const int start = l - l % 3;
            s.insert(s.end(), t.begin() + start, t.begin() + start + 3);
            set1Source_.push_back(start / 3);
        }
    }
    Log::info("vertices = " + std::to_string(hitVertices.size()));
    Log::info("triangles =" + std::to_string(s.size()));

    m->setVertices(std::move(v));
    m->setTriangles(std::move(s), 1);
    m->recalculateBounds();
    mesh_ = m;
    if (auto* filter = gameObject().getComponent<MeshFilter>()) filter->setSharedMesh(m);
    if (auto* collider = gameObject().getComponent<MeshCollider>()) collider->setSharedMesh(m);
}

}  // namespace orbiclast
