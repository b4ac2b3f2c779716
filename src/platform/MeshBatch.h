#pragma once

#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <utility>
#include <vector>

#include "platform/Renderer.h"

namespace orbiclast {

class Transform;

// Draws many copies of a few looks (a mesh and a material), each copy at the world pose of a
// Transform, in the order the copies were added; neighbours in that order with one look go as
// one instanced draw. A copy costs a few dozen bytes instead of a mesh holder and a renderer on
// its object, for layers of many small marks. The batch is one renderer on the layer of its own
// object, placed among the others by its first look's material; the copies' objects belong on
// that layer too (a move of one is then seen as a change of the layer), and their active states
// are not looked at. A copy's pose is read when it is drawn.
//
// The caller owns the copies' transforms and removes a copy before its transform goes.
//
// For a camera that keeps its picture (Camera::retainTarget), a copy counts as a renderer of
// its own: copies added since the camera drew last are drawn over its picture (when nothing it
// draws comes after the batch), and a copy removed tells the scene the box it covered when it
// was drawn (Scene::areaRemoved), so only that part of the picture is drawn anew; the batch
// then draws only the copies whose boxes meet that part, found through a uniform grid over x
// and y (setGrid). A copy's box is taken when it is first drawn and again whenever the batch is
// drawn whole; an object moved in between changes its layer, which makes cameras draw whole.
class MeshBatch : public Renderer {
public:
    // How far a look's shader widens the mesh of a copy at `at` (x, y), about that point, across
    // x and y: the copy's box as drawn is its mesh's box scaled so.
    using Stretch = glm::vec2 (*)(glm::vec2 at);
    struct Look {
        MeshRef mesh;
        MaterialRef material;
        Stretch stretch = nullptr;  // null: drawn as the mesh is
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    MeshBatch() { drawsBatch_ = true; }

    // The index of the look drawing `mesh` with `material` (and `stretch`, see Look), added
    // when new.
    uint32_t look(const MeshRef& mesh, const MaterialRef& material, Stretch stretch = nullptr);
    const std::vector<Look>& looks() const { return looks_; }

    // A new copy of look `look` following `transform`, drawn after every copy there is; returns
    // its id (valid until removed).
    uint32_t add(const Transform& transform, uint32_t look);
    void remove(uint32_t id);
    // The look of copy `id`.
    uint32_t lookOf(uint32_t id) const { return id < copies_.size() ? copies_[id].look : 0; }
    void clear();
    size_t size() const { return live_; }

    // The grid that finds copies near a box: cells of `cell` over `min`..`max` (copies beyond
    // fall into the border cells). Set before copies are drawn; changing it files them anew.
    void setGrid(glm::vec2 min, glm::vec2 max, float cell);

    // Increases with every copy added anywhere: copies with serials above a value were added
    // after it was read.
    static uint64_t newestSerial() { return serials_; }
    // The serial of this batch's newest copy (0 when it has none).
    uint64_t newest() const { return newest_; }

    // What the renderer draws: the copies with serials in (after, through], in order; with
    // `box` (min x, min y, max x, max y) only those whose boxes meet it. A drawing of all
    // (after 0, no box) takes every copy's box anew. `run` gets the world matrices of each run
    // of one look, at most kChunk at a time. With `ids`, exactly those copies in that order
    // (ids from `find`; the rest of the range is not looked at).
    struct Range {
        uint64_t after = 0;
        uint64_t through = ~0ull;
        const glm::vec4* box = nullptr;
        const uint32_t* ids = nullptr;
        size_t idCount = 0;
    };
    static constexpr size_t kChunk = 4096;
    using Run = std::function<void(const Look& look, const glm::mat4* matrices, size_t count)>;
    void draw(const Range& range, const Run& run);
    // The ids of the copies that `range` (with a box) draws, in drawing order, in `out`.
    void find(const Range& range, std::vector<uint32_t>& out);
    // The box copy `id` was drawn with (valid for ids from `find`).
    const Bounds& drawnBox(uint32_t id) const { return copies_[id].box; }
    Bounds worldBounds() const override;

    void onDestroy() override;

private:
    struct Copy {
        const Transform* transform = nullptr;  // null: a free slot
        uint32_t look = 0;
        uint32_t order = 0;  // index into order_
        uint32_t cell = kNone;
        uint32_t cellSlot = 0;
        uint64_t serial = 0;
        Bounds box;  // as drawn, valid while `cell` is not kNone
    };

    glm::mat4 matrixOf(const Copy& c);
    void file(uint32_t slot, const glm::mat4& m);
    void unfile(Copy& c);
    uint32_t cellOf(float x, float y) const;
    void compact();

    std::vector<Look> looks_;
    std::vector<Copy> copies_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> order_;  // slots in drawing order; kNone where a copy went
    size_t live_ = 0;
    uint64_t newest_ = 0;
    glm::vec2 gridMin_{0.0f}, gridMax_{1.0f};
    float cellSize_ = 1.0f;
    uint32_t columns_ = 1, rows_ = 1;
    std::vector<std::vector<uint32_t>> cells_;
    float reach_ = 0.0f;  // largest half extent of a filed box
    // Scratch of one drawing.
    std::vector<glm::mat4> matrices_;
    std::vector<uint32_t> found_;
    const Transform* cachedParent_ = nullptr;
    glm::mat4 cachedParentMatrix_{1.0f};
    static uint64_t serials_;
};

}  // namespace orbiclast
