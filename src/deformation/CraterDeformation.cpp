#include "deformation/CraterDeformation.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Time.h"
#include "state/GameInstance.h"
#include "state/StrikeObserver.h"

namespace orbiclast {

CraterDeformation::CraterDeformation() : gameInstance(&GameInstance::getInstance()) {
    invokable("updatePhysics", &CraterDeformation::updatePhysics);
}

void CraterDeformation::start() {
    if (Camera* camera = Camera::main(scene())) {
        camera->transparencySortMode = TransparencySortMode::Orthographic;
    }
    // Starting is taking the base mesh as a fresh quality.
    resetQuality();
    invokeRepeating("updatePhysics", kPhysicsRefreshSeconds, kPhysicsRefreshSeconds);
}

void CraterDeformation::reMesh(const glm::vec3& direction, const RaycastHit& info) {
    reMesh(direction, info, kDefaultDmgScale);
}

void CraterDeformation::reMesh(const glm::vec3& direction, const RaycastHit& info, float dmgScale) {
    const float dt = Time::deltaTime();
    if (StrikeObserver* o = StrikeObserver::active()) {
        o->crater(*this, direction, info.triangleIndex, dmgScale, dt);
    }
    reMeshFor(direction, info, dmgScale, dt);
}

void CraterDeformation::reMeshFor(const glm::vec3& direction, const RaycastHit& info,
                                  float dmgScale, float dt) {
    if (!patchOf(info)) return;
    float s = dmgScale;
    if (isHigh(gameInstance->quality)) s *= kHighQualityFactor;

    const Transform* parent = transform().parent();
    const glm::vec3 d = parent ? glm::inverse(parent->rotation()) * direction : direction;
    const float length = glm::length(d);
    // A direction too short to have one pushes nowhere.
    const glm::vec3 n = length > 1e-5f ? d / length : glm::vec3(0.0f);
    const glm::vec3 step = n * (s * dt * kDisplacementRate);

    for (int32_t i : patch_) {
        const auto v = static_cast<size_t>(i);
        const glm::vec3 c = vertices[v] + step;
        if (glm::distance(originalOf(v), c) <= kMaxTravel && glm::length(c) <= kMaxRadius) {
            if (c != vertices[v]) {
                vertices[v] = c;
                moved_.push_back(i);
            }
        } else if (colors[v] != kGreen) {
            colors[v] = kGreen;
            greened_.push_back(i);
        }
    }
    if (batching_) {
        batchChanged_ = true;
        return;
    }
    publish();
}

void CraterDeformation::fixMesh(const RaycastHit& info) {
    if (StrikeObserver* o = StrikeObserver::active()) o->repair(*this, info.triangleIndex);
    if (!patchOf(info)) return;
    for (int32_t i : patch_) {
        const auto v = static_cast<size_t>(i);
        const glm::vec3 o = originalOf(v);
        if (vertices[v] == o) continue;
        vertices[v] = o;
        moved_.push_back(i);
    }
    if (batching_) {
        batchChanged_ = true;
        return;
    }
    publish();
    giveCollider();
}

void CraterDeformation::endBatch() {
    batching_ = false;
    if (!batchChanged_ || !newMesh) return;
    batchChanged_ = false;
    publishWhole();
    giveCollider();
}

void CraterDeformation::resetMesh() {
    if (StrikeObserver* o = StrikeObserver::active()) o->meshReset(*this);
    newMesh = copyMesh(baseMesh);
    captureHandover();
    display();
    publishSurface(baseRadius_);
    giveCollider();
}

void CraterDeformation::resetQuality() {
    if (StrikeObserver* o = StrikeObserver::active()) o->meshReset(*this);
    newMesh = copyMesh(baseMesh);
    display();
    originalVertices = baseMesh ? baseMesh->vertices() : std::vector<glm::vec3>{};
    baseRadius_ = sphereRadiusOf(originalVertices);
    publishSurface(baseRadius_);
    captureHandover();
    ensureAdjacency();
    giveCollider();
}

void CraterDeformation::changeMesh(const MeshRef& mesh, bool withPhysics) {
    changeMesh(mesh, withPhysics, Handover{});
}

void CraterDeformation::changeMesh(const MeshRef& mesh, bool withPhysics, Handover handover) {
    if (!mesh) {
        Log::warning(typeName() + " on '" + gameObject().name() + "': changeMesh without a mesh");
        return;
    }
    if (StrikeObserver* o = StrikeObserver::active()) o->meshReset(*this);
    newMesh = mesh;
    workingUnread_ = true;
    if (mesh->colors().size() < mesh->vertexCount()) {
        std::vector<glm::vec4> filled = mesh->colors();
        filled.resize(mesh->vertexCount(), kRed);
        mesh->setColors(std::move(filled));
    }
    if (!handover.normalsRight) newMesh->recalculateNormals();
    normalsExact_ = true;
    freshCopy_ = false;
    captureHandover();
    display();
    // A handed-in shape has no undeformed sphere to measure depth against.
    publishSurface(0.0f);
    if (withPhysics) giveCollider();
}

void CraterDeformation::restoreWorking(const std::vector<glm::vec3>& positions,
                                       const std::vector<glm::vec4>& vertexColors) {
    takeWorking();
    if (!newMesh || positions.size() != vertices.size() || vertexColors.size() != colors.size()) {
        return;
    }
    vertices = positions;
    colors = vertexColors;
    publishWhole();
    giveCollider();
}

void CraterDeformation::updatePhysics() {
    giveCollider();
}

MeshRef CraterDeformation::copyMesh(const MeshRef& mesh) {
    if (!mesh && !warnedNoMesh_) {
        Log::warning(typeName() + " on '" + gameObject().name() +
                     "' has no base mesh; it deforms an empty one");
        warnedNoMesh_ = true;
    }
    static const Mesh kEmpty;
    const Mesh& from = mesh ? *mesh : kEmpty;
    auto copy = std::make_shared<Mesh>(from.name());
    copy->setVertices(from.vertices());
    copy->setTriangles(from.triangles());
    copy->setUv(from.uv());
    copy->setNormals(from.normals());
    copy->setTangents(from.tangents());
    vertices = copy->vertices();
    colors.assign(from.vertexCount(), kRed);
    copy->setColors(colors);
    copy->markDynamic();
    workingUnread_ = false;
    normalsExact_ = false;
    freshCopy_ = mesh != nullptr;
    copySource_ = mesh.get();
    copySourceVersion_ = mesh ? mesh->version() : 0;
    // The copy has the source's triangle list: an adjacency built for it still holds.
    if (mesh && adjacencySource_ == mesh.get() && adjacencySourceVersion_ == mesh->version() &&
        !adjacency_.empty()) {
        adjacencyMesh_ = copy.get();
        adjacencyTopology_ = copy->topologyVersion();
    }
    return copy;
}

std::vector<int32_t> CraterDeformation::findAllTrianglesOfVertice(
    int32_t verticeIndex, const std::vector<int32_t>& triangles) const {
    std::vector<int32_t> found;
    const bool known = newMesh && &triangles == &newMesh->triangles() &&
                       adjacencyMesh_ == newMesh.get() &&
                       adjacencyTopology_ == newMesh->topologyVersion();
    if (known) {
        adjacency_.oneRing(verticeIndex, found);
    } else {
        VertexAdjacency::scanOneRing(verticeIndex, triangles, found);
    }
    return found;
}

bool CraterDeformation::patchOf(const RaycastHit& info) {
    patch_.clear();
    moved_.clear();
    greened_.clear();
    if (!newMesh) return false;
    takeWorking();
    const std::vector<int32_t>& t = newMesh->triangles();
    const int tri = info.triangleIndex;
    if (tri < 0 || static_cast<size_t>(tri) >= t.size() / 3) return false;
    ensureAdjacency();
    const int32_t corner = t[static_cast<size_t>(tri) * 3];
    // Twins are only ever vertices in range; keep the arrays' view consistent all the same.
    const size_t count = std::min(vertices.size(), colors.size());
    if (stamp_.size() != count) {
        stamp_.assign(count, 0u);
        stampValue_ = 0;
    }
    if (++stampValue_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        stampValue_ = 1;
    }
    // The one-ring of the corner and of each of its twins, every member with its twins, each
    // once: at a pole every twin brings the whole ring again, so duplicates go as they come.
    const int32_t* cornerTwinsEnd = adjacency_.twinsEnd(corner);
    for (const int32_t* a = adjacency_.twinsBegin(corner); a != cornerTwinsEnd; ++a) {
        for (int32_t w : findAllTrianglesOfVertice(*a, t)) {
            // A member already in came with all of its twins.
            if (static_cast<size_t>(w) < count && stamp_[static_cast<size_t>(w)] == stampValue_) {
                continue;
            }
            const int32_t* twinsEnd = adjacency_.twinsEnd(w);
            for (const int32_t* b = adjacency_.twinsBegin(w); b != twinsEnd; ++b) {
                const auto v = static_cast<size_t>(*b);
                if (v >= count || stamp_[v] == stampValue_) continue;
                stamp_[v] = stampValue_;
                patch_.push_back(*b);
            }
        }
    }
    std::sort(patch_.begin(), patch_.end());
    return true;
}

glm::vec3 CraterDeformation::originalOf(size_t i) const {
    if (i < originalVertices.size()) return originalVertices[i];
    const size_t extra = i - originalVertices.size();
    return extra < handover_.size() ? handover_[extra] : vertices[i];
}

void CraterDeformation::captureHandover() {
    handover_.clear();
    // Read from the mesh: after changeMesh the working arrays may not hold it yet.
    const std::vector<glm::vec3>& now = newMesh ? newMesh->vertices() : vertices;
    if (now.size() > originalVertices.size()) {
        handover_.assign(now.begin() + static_cast<std::ptrdiff_t>(originalVertices.size()),
                         now.end());
    }
}

void CraterDeformation::takeWorking() const {
    if (!workingUnread_) return;
    workingUnread_ = false;
    vertices = newMesh->vertices();
    colors = newMesh->colors();
}

void CraterDeformation::ensureAdjacency() {
    if (!newMesh) return;
    if (adjacencyMesh_ == newMesh.get() && adjacencyTopology_ == newMesh->topologyVersion()) {
        return;
    }
    adjacency_.build(newMesh->triangles(), newMesh->vertices());
    adjacencyMesh_ = newMesh.get();
    adjacencyTopology_ = newMesh->topologyVersion();
    // A fresh copy of the base mesh has this very list; remember so resets reuse it.
    const bool isBaseCopy = baseMesh && baseMesh->triangles() == newMesh->triangles() &&
                            baseMesh->vertices() == vertices;
    adjacencySource_ = isBaseCopy ? baseMesh.get() : nullptr;
    adjacencySourceVersion_ = isBaseCopy ? baseMesh->version() : 0;
}

void CraterDeformation::publish() {
    Mesh& mesh = *newMesh;
    if (mesh.vertexCount() != vertices.size() || mesh.colors().size() != colors.size() ||
        mesh.normals().size() != vertices.size()) {
        // The working mesh was resized behind our back: write it whole.
        publishWhole();
        return;
    }
    if (!moved_.empty()) {
        auto& out = mesh.editVertices();
        for (int32_t i : moved_) out[static_cast<size_t>(i)] = vertices[static_cast<size_t>(i)];
        const auto [lo, hi] = std::minmax_element(moved_.begin(), moved_.end());
        mesh.markDirty(Mesh::kPositions, static_cast<uint32_t>(*lo),
                       static_cast<uint32_t>(*hi) + 1);
    }
    if (!greened_.empty()) {
        auto& out = mesh.editColors();
        for (int32_t i : greened_) out[static_cast<size_t>(i)] = colors[static_cast<size_t>(i)];
        const auto [lo, hi] = std::minmax_element(greened_.begin(), greened_.end());
        mesh.markDirty(Mesh::kColors, static_cast<uint32_t>(*lo), static_cast<uint32_t>(*hi) + 1);
    }
    if (!normalsExact_) {
        exactNormals();
    } else if (!moved_.empty()) {
        updateNormals();
    }
    freshCopy_ = false;
    display();
}

void CraterDeformation::publishWhole() {
    takeWorking();
    newMesh->setVertices(vertices);
    newMesh->setColors(colors);
    newMesh->recalculateNormals();
    normalsExact_ = true;
    freshCopy_ = false;
    display();
}

void CraterDeformation::exactNormals() {
    // The first edit of a copy recomputes every normal; from then on they are kept exact
    // around each edit. A fresh copy of the base mesh takes the base's recomputed normals.
    Mesh& mesh = *newMesh;
    const bool ofBase = freshCopy_ && baseMesh && copySource_ == baseMesh.get() &&
                        copySourceVersion_ == baseMesh->version();
    if (!ofBase) {
        mesh.recalculateNormals();
        normalsExact_ = true;
        return;
    }
    if (baseNormalsOf_ != baseMesh.get() || baseNormalsVersion_ != baseMesh->version()) {
        Mesh recomputed;
        recomputed.setVertices(baseMesh->vertices());
        recomputed.setTriangles(baseMesh->triangles());
        recomputed.recalculateNormals();
        baseNormals_ = recomputed.normals();
        baseNormalsOf_ = baseMesh.get();
        baseNormalsVersion_ = baseMesh->version();
    }
    mesh.setNormals(baseNormals_);
    normalsExact_ = true;
    if (!moved_.empty()) updateNormals();
}

void CraterDeformation::updateNormals() {
    // Every vertex of a face that moved, each once; then each one's faces summed in triangle
    // order, exactly as a full recompute sums them.
    Mesh& mesh = *newMesh;
    const auto& pos = mesh.vertices();
    const auto& tris = mesh.triangles();
    const size_t count = pos.size();
    if (stamp_.size() != count) {
        stamp_.assign(count, 0);
        stampValue_ = 0;
    }
    if (++stampValue_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        stampValue_ = 1;
    }
    renormal_.clear();
    for (int32_t m : moved_) {
        for (const int32_t* t = adjacency_.trianglesBegin(m); t != adjacency_.trianglesEnd(m);
             ++t) {
            for (size_t k = 0; k < 3; ++k) {
                const int32_t w = tris[static_cast<size_t>(*t) * 3 + k];
                if (w < 0 || static_cast<size_t>(w) >= count) continue;
                if (stamp_[static_cast<size_t>(w)] == stampValue_) continue;
                stamp_[static_cast<size_t>(w)] = stampValue_;
                renormal_.push_back(w);
            }
        }
    }
    auto& normals = mesh.editNormals();
    for (int32_t w : renormal_) {
        glm::vec3 n(0.0f);
        for (const int32_t* t = adjacency_.trianglesBegin(w); t != adjacency_.trianglesEnd(w);
             ++t) {
            const size_t base = static_cast<size_t>(*t) * 3;
            const auto a = static_cast<size_t>(tris[base]);
            const auto b = static_cast<size_t>(tris[base + 1]);
            const auto c = static_cast<size_t>(tris[base + 2]);
            if (a >= count || b >= count || c >= count) continue;
            n += glm::cross(pos[b] - pos[a], pos[c] - pos[a]);
        }
        const float len = glm::length(n);
        normals[static_cast<size_t>(w)] = len > 1e-20f ? n / len : glm::vec3(0.0f);
    }
    if (!renormal_.empty()) {
        const auto [lo, hi] = std::minmax_element(renormal_.begin(), renormal_.end());
        mesh.markDirty(Mesh::kNormals, static_cast<uint32_t>(*lo), static_cast<uint32_t>(*hi) + 1);
    }
}

void CraterDeformation::display() {
    if (auto* filter = gameObject().getComponent<MeshFilter>()) {
        if (filter->sharedMesh() != newMesh) filter->setMesh(newMesh);
    }
}

void CraterDeformation::publishSurface(float radius) {
    shownRadius_ = radius;
    if (auto* renderer = gameObject().getComponent<MeshRenderer>()) {
        if (Material* material = renderer->material()) {
            material->setFloat(kSurfaceRadiusProperty, radius);
        }
    }
}

float CraterDeformation::sphereRadiusOf(const std::vector<glm::vec3>& positions) {
    if (positions.empty()) return 0.0f;
    const float radius = glm::length(positions.front());
    if (!(radius > 0.0f)) return 0.0f;
    for (const glm::vec3& p : positions) {
        if (std::abs(glm::length(p) - radius) > kSphereTolerance * radius) return 0.0f;
    }
    return radius;
}

void CraterDeformation::giveCollider() {
    auto* collider = gameObject().getComponent<MeshCollider>();
    if (!collider) return;
    // Every position the working mesh can reach: the base mesh, and the ball the strike
    // limit keeps moved vertices in.
    Bounds reach{glm::vec3(-kMaxRadius), glm::vec3(kMaxRadius)};
    if (baseMesh && baseMesh->vertexCount() > 0) {
        reach.min = glm::min(reach.min, baseMesh->bounds().min);
        reach.max = glm::max(reach.max, baseMesh->bounds().max);
    }
    collider->setExpectedBounds(reach);
    collider->setSharedMesh(newMesh);
}

}  // namespace orbiclast
