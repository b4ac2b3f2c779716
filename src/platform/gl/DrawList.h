#pragma once

// Internal to the GL renderer: which renderers a camera draws, in which order, and what a
// camera that keeps its target remembers of its last drawing. No GL here.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/Renderer.h"

namespace orbiclast {

class Scene;

namespace gl {

// What one draw needs to know about the camera it draws for.
struct View {
    glm::mat4 view{1.0f};
    glm::mat4 proj{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    bool orthographic = false;
    glm::vec2 size{1.0f};
};

struct Lighting {
    glm::vec3 toLight{0.0f, 1.0f, 0.0f};
    glm::vec3 color{1.0f};
    glm::vec3 ambient{0.1f};
};

// One material slot of one renderer. Mesh items carry their mesh and world matrix so that
// neighbours with the same mesh, material and slot can be drawn as one instanced batch.
struct DrawItem {
    Renderer* renderer = nullptr;
    Material* material = nullptr;
    Mesh* mesh = nullptr;  // null for streamed geometry (lines, particles) and batches
    bool batch = false;    // a MeshBatch: its copies, with its looks' materials
    int subMesh = 0;
    float sortKey = 0.0f;
    glm::mat4 model{1.0f};
};

// Where an item lands in the camera's drawing order: opaque before transparent, then the
// order the sorts below give. Items with equal places keep the renderers' creation order.
using DrawPlace = std::tuple<int, int, uintptr_t, int, float>;
DrawPlace placeOf(const DrawItem& item);

struct DrawLists {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    bool streamed = false;  // holds geometry rebuilt every frame
    bool empty() const { return opaque.empty() && transparent.empty(); }
};

// Adds the items of the scene's renderers with serials in (afterSerial, throughSerial] that
// the camera sees.
void gatherItems(const Scene& scene, const Camera& camera, const View& v, uint64_t afterSerial,
                 DrawLists& out, uint64_t throughSerial = ~0ull);
// Opaque by queue then shader; transparent by queue, sorting order, then far first.
void sortItems(DrawLists& lists);

// What a camera with `retainTarget` drew last: its picture stays valid while all of this holds.
struct KeptDrawing {
    std::weak_ptr<Component> camera;
    bool valid = false;
    glm::mat4 viewProj{1.0f};
    glm::ivec4 viewport{0};
    glm::vec4 background{0.0f};
    CameraClearFlags clearFlags = CameraClearFlags::Nothing;
    uint32_t cullingMask = 0;
    uint32_t target = 0;  // GL texture name
    uint64_t targetVersion = 0;
    glm::vec3 toLight{0.0f}, lightColor{0.0f}, ambient{0.0f};
    uint64_t layersVersion = 0;
    uint64_t renderedFrames = 0;     // Scene::renderedFrames when drawn
    uint64_t drawnThrough = 0;       // serial of the newest renderer looked at
    uint64_t copiesThrough = 0;      // MeshBatch::newestSerial when drawn
    const Renderer* tail = nullptr;  // the renderer of the latest place drawn
    bool any = false;
    DrawPlace last{};  // the latest place drawn
    struct Source {
        const void* key = nullptr;
        std::weak_ptr<const void> alive;  // a source gone went with its renderer
        uint64_t version = 0;
    };
    std::vector<Source> materials;  // distinct, with their signature when drawn
    std::vector<Source> meshes;
};

// The world box of the changes of the layers in `mask` since the last drawn frame, when all
// of them could be boxed and there was at least one.
std::optional<Bounds> boxedChanges(const Scene& scene, uint32_t mask);
// The boxes of those changes one by one in `out`; false when the scene did not keep them all.
bool changedBoxes(const Scene& scene, uint32_t mask, std::vector<Bounds>& out);
// Sum of the versions of the layers in `mask`.
uint64_t layersVersion(const Scene& scene, uint32_t mask);
// Material version plus the versions of its textures.
uint64_t materialSignature(const Material& m);
uint64_t meshSignature(const Mesh& m);
// Records the materials and meshes of `items` (a batch's looks too, deduplicated) and the
// latest place.
void remember(KeptDrawing& kept, const DrawLists& lists);
// True when the materials and meshes drawn that are still there are as they were.
bool sourcesUnchanged(const KeptDrawing& kept);
// The pixels of the target that can show the world box, with a margin; empty when the box is
// not wholly in front of the camera.
std::optional<glm::ivec4> pixelRect(const glm::mat4& viewProj, const glm::ivec4& viewport,
                                    const Bounds& box);
// The world box (min x, min y, max x, max y) of what the pixels of `rect` can show between
// the near and far planes.
glm::vec4 worldRect(const glm::mat4& viewProj, const glm::ivec4& viewport, const glm::ivec4& rect);

}  // namespace gl
}  // namespace orbiclast
