#include "platform/gl/DrawList.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "platform/GameObject.h"
#include "platform/MeshBatch.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/Shader.h"
#include "platform/Transform.h"

namespace orbiclast::gl {
namespace {

bool transparentQueue(const Material& m) {
    return m.renderQueue() >= RenderQueue::kTransparentQueueStart;
}

bool opaqueBefore(const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue() != b.material->renderQueue()) {
        return a.material->renderQueue() < b.material->renderQueue();
    }
    if (a.material->shader() != b.material->shader()) {
        return a.material->shader().get() < b.material->shader().get();
    }
    return a.renderer->sortingOrder < b.renderer->sortingOrder;
}

bool transparentBefore(const DrawItem& a, const DrawItem& b) {
    if (a.material->renderQueue() != b.material->renderQueue()) {
        return a.material->renderQueue() < b.material->renderQueue();
    }
    if (a.renderer->sortingOrder != b.renderer->sortingOrder) {
        return a.renderer->sortingOrder < b.renderer->sortingOrder;
    }
    return a.sortKey > b.sortKey;  // far first
}

template <class Less>
void sortStable(std::vector<DrawItem>& items, Less less) {
    // Many renderers in creation order are often sorted already (markers in one plane).
    if (!std::is_sorted(items.begin(), items.end(), less)) {
        std::stable_sort(items.begin(), items.end(), less);
    }
}

bool known(const std::vector<KeptDrawing::Source>& list, const void* key) {
    // An entry whose source is gone does not count: a new source may have its address.
    return std::any_of(list.begin(), list.end(),
                       [key](const auto& s) { return s.key == key && !s.alive.expired(); });
}

}  // namespace

DrawPlace placeOf(const DrawItem& item) {
    const Material& m = *item.material;
    if (!transparentQueue(m)) {
        return {0, m.renderQueue(), reinterpret_cast<uintptr_t>(m.shader().get()),
                item.renderer->sortingOrder, 0.0f};
    }
    return {1, m.renderQueue(), 0, item.renderer->sortingOrder, -item.sortKey};
}

void gatherItems(const Scene& scene, const Camera& camera, const View& v, uint64_t afterSerial,
                 DrawLists& out, uint64_t throughSerial) {
    const auto& all = scene.renderers();
    auto it = std::partition_point(all.begin(), all.end(), [afterSerial](const Renderer* r) {
        return r->serial() <= afterSerial;
    });
    const bool byDepth = camera.effectiveSortMode() == TransparencySortMode::Orthographic;
    for (; it != all.end() && (*it)->serial() <= throughSerial; ++it) {
        Renderer* r = *it;
        if (!camera.seesLayer(r->gameObject().layer()) || !r->isActiveAndEnabled()) continue;
        DrawItem item;
        item.renderer = r;
        int slots = 1;
        glm::vec3 center;
        if (r->drawsBatch()) {
            item.batch = true;
            center = r->worldBounds().center();
        } else if (r->drawsMesh()) {
            Mesh* mesh = static_cast<MeshRenderer*>(r)->drawnMesh();
            if (!mesh || mesh->vertexCount() == 0) continue;
            slots = mesh->subMeshCount();
            item.mesh = mesh;
            item.model = r->transform().localToWorldMatrix();
            // The centre of an affine image of a box is the image of its centre.
            center = glm::vec3(item.model * glm::vec4(mesh->bounds().center(), 1.0f));
        } else {
            out.streamed = true;
            center = r->worldBounds().center();
        }
        item.sortKey = byDepth ? glm::dot(center - v.position, v.forward)
                               : glm::dot(center - v.position, center - v.position);
        for (int s = 0; s < slots; ++s) {
            item.material = &r->materialForSlot(s);
            item.subMesh = s;
            (transparentQueue(*item.material) ? out.transparent : out.opaque).push_back(item);
        }
    }
}

void sortItems(DrawLists& lists) {
    sortStable(lists.opaque, opaqueBefore);
    sortStable(lists.transparent, transparentBefore);
}

std::optional<Bounds> boxedChanges(const Scene& scene, uint32_t mask) {
    std::optional<Bounds> total;
    for (int layer = 0; layer < 32; ++layer) {
        if (!((mask >> layer) & 1u)) continue;
        Bounds b;
        switch (scene.layerChanges(layer, &b)) {
            case Scene::LayerChange::None:
                break;
            case Scene::LayerChange::Unboxed:
                return std::nullopt;
            case Scene::LayerChange::Boxed:
                if (total) {
                    total->min = glm::min(total->min, b.min);
                    total->max = glm::max(total->max, b.max);
                } else {
                    total = b;
                }
                break;
        }
    }
    return total;
}

bool changedBoxes(const Scene& scene, uint32_t mask, std::vector<Bounds>& out) {
    out.clear();
    for (int layer = 0; layer < 32; ++layer) {
        if (!((mask >> layer) & 1u) ||
            scene.layerChanges(layer, nullptr) == Scene::LayerChange::None) {
            continue;
        }
        const std::vector<Bounds>* boxes = scene.layerChangeBoxes(layer);
        if (!boxes) return false;
        out.insert(out.end(), boxes->begin(), boxes->end());
    }
    return true;
}

uint64_t layersVersion(const Scene& scene, uint32_t mask) {
    uint64_t sum = 0;
    for (int layer = 0; layer < 32; ++layer) {
        if ((mask >> layer) & 1u) sum += scene.layerVersion(layer);
    }
    return sum;
}

uint64_t materialSignature(const Material& m) {
    uint64_t sum = m.version() * 0x9E3779B97F4A7C15ull;
    for (const auto& [name, texture] : m.properties().textures()) {
        if (texture) sum += texture->version();
    }
    if (m.shader()) {
        for (const auto& [name, texture] : m.shader()->defaults().textures()) {
            if (texture) sum += texture->version();
        }
    }
    return sum;
}

uint64_t meshSignature(const Mesh& m) {
    return m.version() * 0x9E3779B97F4A7C15ull + m.topologyVersion() +
           m.markedTriangles().size() * 0xC2B2AE3D27D4EB4Full;
}

void remember(KeptDrawing& kept, const DrawLists& lists) {
    for (const auto* list : {&lists.opaque, &lists.transparent}) {
        for (const DrawItem& item : *list) {
            if (!known(kept.materials, item.material)) {
                kept.materials.push_back({item.material,
                                          item.renderer->materialRefForSlot(item.subMesh),
                                          materialSignature(*item.material)});
            }
            if (item.mesh && !known(kept.meshes, item.mesh)) {
                kept.meshes.push_back({item.mesh,
                                       static_cast<MeshRenderer*>(item.renderer)->drawnMeshRef(),
                                       meshSignature(*item.mesh)});
            }
            if (!item.batch) continue;
            for (const MeshBatch::Look& look : static_cast<MeshBatch*>(item.renderer)->looks()) {
                if (look.material && !known(kept.materials, look.material.get())) {
                    kept.materials.push_back(
                        {look.material.get(), look.material, materialSignature(*look.material)});
                }
                if (look.mesh && !known(kept.meshes, look.mesh.get())) {
                    kept.meshes.push_back({look.mesh.get(), look.mesh, meshSignature(*look.mesh)});
                }
            }
        }
    }
    const std::vector<DrawItem>& tail =
        lists.transparent.empty() ? lists.opaque : lists.transparent;
    if (!tail.empty()) {
        const DrawPlace place = placeOf(tail.back());
        if (!kept.any || !(place < kept.last)) {
            kept.last = place;
            kept.tail = tail.back().renderer;
        }
        kept.any = true;
    }
}

bool sourcesUnchanged(const KeptDrawing& kept) {
    for (const auto& s : kept.materials) {
        const auto alive = s.alive.lock();
        if (alive && materialSignature(*static_cast<const Material*>(alive.get())) != s.version) {
            return false;
        }
    }
    for (const auto& s : kept.meshes) {
        const auto alive = s.alive.lock();
        if (alive && meshSignature(*static_cast<const Mesh*>(alive.get())) != s.version) {
            return false;
        }
    }
    return true;
}

std::optional<glm::ivec4> pixelRect(const glm::mat4& viewProj, const glm::ivec4& viewport,
                                    const Bounds& box) {
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                               (i & 4) ? box.max.z : box.min.z, 1.0f);
        const glm::vec4 clip = viewProj * corner;
        if (!(clip.w > 1e-6f)) return std::nullopt;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 px = glm::vec2(viewport.x, viewport.y) +
                             (ndc + 1.0f) * 0.5f * glm::vec2(viewport.z, viewport.w);
        lo = glm::min(lo, px);
        hi = glm::max(hi, px);
    }
    // Two pixels more on each side than the box's image: rasterisation never reaches further.
    const int x0 = std::max(viewport.x, static_cast<int>(std::floor(lo.x)) - 2);
    const int y0 = std::max(viewport.y, static_cast<int>(std::floor(lo.y)) - 2);
    const int x1 = std::min(viewport.x + viewport.z, static_cast<int>(std::ceil(hi.x)) + 2);
    const int y1 = std::min(viewport.y + viewport.w, static_cast<int>(std::ceil(hi.y)) + 2);
    if (x1 <= x0 || y1 <= y0) return glm::ivec4(viewport.x, viewport.y, 0, 0);
    return glm::ivec4(x0, y0, x1 - x0, y1 - y0);
}

glm::vec4 worldRect(const glm::mat4& viewProj, const glm::ivec4& viewport, const glm::ivec4& rect) {
    const glm::mat4 inverse = glm::inverse(viewProj);
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (int i = 0; i < 8; ++i) {
        const float px = static_cast<float>((i & 1) ? rect.x + rect.z : rect.x);
        const float py = static_cast<float>((i & 2) ? rect.y + rect.w : rect.y);
        const glm::vec4 ndc(
            (px - static_cast<float>(viewport.x)) / static_cast<float>(viewport.z) * 2.0f - 1.0f,
            (py - static_cast<float>(viewport.y)) / static_cast<float>(viewport.w) * 2.0f - 1.0f,
            (i & 4) ? 1.0f : -1.0f, 1.0f);
        const glm::vec4 world = inverse * ndc;
        if (!(std::abs(world.w) > 1e-12f)) return glm::vec4(-1e30f, -1e30f, 1e30f, 1e30f);
        const glm::vec2 p = glm::vec2(world) / world.w;
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return glm::vec4(lo, hi);
}

}  // namespace orbiclast::gl
