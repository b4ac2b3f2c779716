#include "planet/DamagedGround.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "deformation/CraterDeformation.h"
#include "platform/GameObject.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"
#include "tools/DamageMarkers.h"

namespace orbiclast {
namespace {

// Bilinear reads of the damage texture reach a texel past a marker's box.
constexpr float kMarkerMargin = 0.02f;

int cellOf(float t, int cells) {
    return std::clamp(static_cast<int>(std::floor(t * static_cast<float>(cells))), 0, cells - 1);
}

}  // namespace

void DamagedGround::start() {
    hole_ = gameObject().getComponent<CraterDeformation>();
    planet_ = gameObject().getComponent<MeshRenderer>();
}

void DamagedGround::onDestroy() {
    if (MeshRenderer* planet = planet_.get()) planet->setAddedKeyword("");
}

const char* DamagedGround::mode() const {
    if (!following_) return "off";
    return whole_ ? "whole" : "split";
}

void DamagedGround::lateUpdate() {
    CraterDeformation* hole = hole_.get();
    MeshRenderer* planet = planet_.get();
    if (!hole || !planet) return;
    const MeshRef& mesh = hole->workingMesh();
    if (!mesh || mesh->vertexCount() == 0 || !(hole->surfaceRadius() > 0.0f)) {
        // No sphere to tell craters by (the skull's mesh): the planet is drawn whole.
        following_ = mesh != nullptr;
        whole_ = true;
        mesh_ = nullptr;
        drawWhole(true);
        return;
    }
    if (mesh.get() != mesh_ || mesh->topologyVersion() != topology_) reset(mesh);
    following_ = true;
    if (!whole_) {
        if (mesh->version() != seenVersion_) followEdits(*mesh, *hole);
        followMarkers();
        if (static_cast<float>(joined_.size()) >
            kWholeShare * static_cast<float>(isJoined_.size())) {
            whole_ = true;
        }
    }
    drawWhole(whole_);
}

void DamagedGround::drawWhole(bool whole) {
    planet_.get()->setAddedKeyword(whole ? "" : kGroundOnly);
}

void DamagedGround::reset(const MeshRef& mesh) {
    mesh_ = mesh.get();
    topology_ = mesh->topologyVersion();
    seenVersion_ = 0;
    const auto& tris = mesh->triangles();
    const auto& uv = mesh->uv();
    const size_t n = mesh->vertexCount();
    const size_t count = tris.size() / 3;
    // A mesh with corners out of range is drawn whole, as the renderer would draw it.
    whole_ = std::any_of(tris.begin(), tris.end(),
                         [n](int32_t v) { return v < 0 || static_cast<size_t>(v) >= n; });

    // Triangles of each vertex.
    vertexStart_.assign(n + 1, 0);
    for (int32_t v : tris) {
        if (v >= 0 && static_cast<size_t>(v) < n) ++vertexStart_[static_cast<size_t>(v) + 1];
    }
    for (size_t i = 0; i < n; ++i) vertexStart_[i + 1] += vertexStart_[i];
    vertexTriangles_.assign(vertexStart_[n], 0);
    std::vector<uint32_t> fill(vertexStart_.begin(), vertexStart_.end() - 1);
    for (size_t i = 0; i < tris.size(); ++i) {
        const int32_t v = tris[i];
        if (v >= 0 && static_cast<size_t>(v) < n) {
            vertexTriangles_[fill[static_cast<size_t>(v)]++] = static_cast<int32_t>(i / 3);
        }
    }

    // Texture boxes, and the grid over texture space.
    triangleUv_.assign(count, glm::vec4(0.0f));
    std::vector<uint32_t> perCell(static_cast<size_t>(kGridU * kGridV) + 1, 0);
    auto cellsOf = [&](const glm::vec4& box, auto&& visit) {
        for (int y = cellOf(box.y, kGridV); y <= cellOf(box.w, kGridV); ++y) {
            for (int x = cellOf(box.x, kGridU); x <= cellOf(box.z, kGridU); ++x) {
                visit(static_cast<size_t>(y * kGridU + x));
            }
        }
    };
    for (size_t t = 0; t < count; ++t) {
        glm::vec4 box(1e9f, 1e9f, -1e9f, -1e9f);
        for (size_t k = 0; k < 3; ++k) {
            const auto v = static_cast<size_t>(tris[t * 3 + k]);
            const glm::vec2 c = v < uv.size() ? uv[v] : glm::vec2(0.0f);
            box = glm::vec4(glm::min(glm::vec2(box), c), glm::max(glm::vec2(box.z, box.w), c));
        }
        triangleUv_[t] = box;
        cellsOf(box, [&](size_t cell) { ++perCell[cell + 1]; });
    }
    for (size_t i = 0; i + 1 < perCell.size(); ++i) perCell[i + 1] += perCell[i];
    cellStart_ = perCell;
    cellTriangles_.assign(cellStart_.back(), 0);
    for (size_t t = 0; t < count; ++t) {
        cellsOf(triangleUv_[t],
                [&](size_t cell) { cellTriangles_[perCell[cell]++] = static_cast<int32_t>(t); });
    }

    isJoined_.assign(count, 0);
    joined_.clear();
    // Marks the mesh came with are followed as joined.
    for (int32_t t : mesh->markedTriangles()) join(t);
    // The markers already laid count on the new mesh too: have them all handed over again.
    if (DamageMarkers* plane = markers()) plane->reindex();
}

void DamagedGround::join(int32_t triangle) {
    auto& flag = isJoined_[static_cast<size_t>(triangle)];
    if (flag) return;
    flag = 1;
    joined_.push_back(triangle);
    mesh_->markTriangle(triangle);
}

void DamagedGround::followEdits(const Mesh& mesh, const CraterDeformation& hole) {
    const size_t n = mesh.vertexCount();
    ranges_.clear();
    if (seenVersion_ == 0 || !mesh.positionEditsSince(seenVersion_, ranges_)) {
        ranges_.assign(1, {0, static_cast<uint32_t>(n)});
    }
    seenVersion_ = mesh.version();
    const auto& positions = mesh.vertices();
    const auto& originals = hole.originals();
    const float tolerance = 1e-5f * hole.surfaceRadius();
    auto joinVertex = [&](size_t v) {
        for (uint32_t i = vertexStart_[v]; i < vertexStart_[v + 1]; ++i) join(vertexTriangles_[i]);
    };
    for (const Mesh::VertexRange& r : ranges_) {
        for (size_t v = r.begin; v < std::min<size_t>(r.end, n); ++v) {
            const bool moved =
                v >= originals.size() || glm::distance(positions[v], originals[v]) > tolerance;
            if (moved) joinVertex(v);
        }
    }
    // A vertex held back at the limits turns to core without moving: colours are looked at
    // whole (one comparison a vertex, only in frames that edited the mesh).
    const auto& colors = mesh.colors();
    for (size_t v = 0; v < std::min(colors.size(), n); ++v) {
        if (colors[v].y > colors[v].x) joinVertex(v);  // green over red
    }
}

DamageMarkers* DamagedGround::markers() {
    if (!markers_.get()) {
        if (GameObject* parent = scene().findWithTag("DamagePrefabParent")) {
            markers_ = DamageMarkers::of(*parent);
        }
    }
    return markers_.get();
}

void DamagedGround::followMarkers() {
    DamageMarkers* plane = markers();
    if (!plane) return;
    footprints_.clear();
    plane->takeFootprints(footprints_);
    if (footprints_.empty()) return;
    const glm::vec4 map = DamageMarkers::markerMap(GameInstance::getInstance().quality);
    if (!(std::abs(map.x) > 1e-6f) || !(std::abs(map.y) > 1e-6f)) return;
    // Blast marks lie round on the globe: towards the poles their quads widen up to four
    // times across the plane (the marker shader).
    const float ratio = std::abs(map.x) / (2.0f * std::abs(map.y));
    for (const glm::vec4& box : footprints_) {
        const glm::vec2 centre((box.x + box.z) * 0.5f, (box.y + box.w) * 0.5f);
        const float latitude = ((centre.y - map.w) / map.y - 0.5f) * 3.14159265f;
        const float widen = std::max(1.0f, ratio / std::max(std::cos(latitude), 0.25f * ratio));
        const float half = (box.z - box.x) * 0.5f * widen + kMarkerMargin;
        const float u0 = (centre.x - half - map.z) / map.x;
        const float u1 = (centre.x + half - map.z) / map.x;
        const float v0 = (box.y - kMarkerMargin - map.w) / map.y;
        const float v1 = (box.w + kMarkerMargin - map.w) / map.y;
        const glm::vec4 uv(std::min(u0, u1), std::min(v0, v1), std::max(u0, u1), std::max(v0, v1));
        if (uv.z < 0.0f || uv.x > 1.0f || uv.w < 0.0f || uv.y > 1.0f) continue;
        for (int y = cellOf(uv.y, kGridV); y <= cellOf(uv.w, kGridV); ++y) {
            for (int x = cellOf(uv.x, kGridU); x <= cellOf(uv.z, kGridU); ++x) {
                const auto cell = static_cast<size_t>(y * kGridU + x);
                for (uint32_t i = cellStart_[cell]; i < cellStart_[cell + 1]; ++i) {
                    const int32_t t = cellTriangles_[i];
                    const glm::vec4& b = triangleUv_[static_cast<size_t>(t)];
                    if (b.z >= uv.x && b.x <= uv.z && b.w >= uv.y && b.y <= uv.w) join(t);
                }
            }
        }
    }
}

}  // namespace orbiclast
