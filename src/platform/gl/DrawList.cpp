#include "platform/gl/DrawList.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/GameObject.h"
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
    return a.material->shader().get() < b.material->shader().get();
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

void addSource(std::vector<KeptDrawing::Source>& list, const void* key, uint64_t version) {
    for (const auto& s : list) {
        if (s.key == key) return;
    }
    list.push_back({key, version});
}

}  // namespace

DrawPlace placeOf(const DrawItem& item) {
    const Material& m = *item.material;
    if (!transparentQueue(m)) {
        return {0, m.renderQueue(), reinterpret_cast<uintptr_t>(m.shader().get()), 0, 0.0f};
    }
    return {1, m.renderQueue(), 0, item.renderer->sortingOrder, -item.sortKey};
}

void gatherItems(const Scene& scene, const Camera& camera, const View& v, uint64_t afterSerial,
                 DrawLists& out) {
    const auto& all = scene.renderers();
    auto it = std::partition_point(all.begin(), all.end(), [afterSerial](const Renderer* r) {
        return r->serial() <= afterSerial;
    });
    const bool byDepth = camera.effectiveSortMode() == TransparencySortMode::Orthographic;
    for (; it != all.end(); ++it) {
        Renderer* r = *it;
        if (!camera.seesLayer(r->gameObject().layer()) || !r->isActiveAndEnabled()) continue;
        DrawItem item;
        item.renderer = r;
        int slots = 1;
        glm::vec3 center;
        if (r->drawsMesh()) {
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
    return m.version() * 0x9E3779B97F4A7C15ull + m.topologyVersion();
}

void remember(KeptDrawing& kept, const DrawLists& lists) {
    for (const auto* list : {&lists.opaque, &lists.transparent}) {
        for (const DrawItem& item : *list) {
            addSource(kept.materials, item.material, materialSignature(*item.material));
            if (item.mesh) addSource(kept.meshes, item.mesh, meshSignature(*item.mesh));
        }
    }
    const std::vector<DrawItem>& tail =
        lists.transparent.empty() ? lists.opaque : lists.transparent;
    if (!tail.empty()) {
        const DrawPlace place = placeOf(tail.back());
        if (!kept.any || kept.last < place) kept.last = place;
        kept.any = true;
    }
}

bool sourcesUnchanged(const KeptDrawing& kept) {
    // Every source belongs to a renderer that is still drawn unchanged (the layer versions
    // say so), so the pointers are alive.
    for (const auto& s : kept.materials) {
        if (materialSignature(*static_cast<const Material*>(s.key)) != s.version) return false;
    }
    for (const auto& s : kept.meshes) {
        if (meshSignature(*static_cast<const Mesh*>(s.key)) != s.version) return false;
    }
    return true;
}

}  // namespace orbiclast::gl
