/*
 * Keeps a list of copies, each a transform and a look, and hands their world matrices to a
 * callback in runs of one look. `order_` holds the slots in drawing order, which is also rising
 * serial order, while the grid cells hold the slots of copies that have a box. `draw` files a copy
 * into the grid when it first draws it; from then on `find` can pick it by box and `remove` can
 * report the area it covered. Slots are reused after removal, so an id is good only until its copy
 * is removed.
 */
#include "platform/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Transform.h"

namespace orbiclast {

// Raised before use, so the first copy gets serial 1 and 0 is left to mean "no copy" in `newest_`
// and "from the start" in `Range::after`.
uint64_t MeshBatch::serials_ = 0;

// A linear search, meant for few looks. Looks are only ever appended, even across `clear`, so a
// returned index stays valid.
uint32_t MeshBatch::look(const MeshRef& mesh, const MaterialRef& material, Stretch stretch) {
    for (size_t i = 0; i < looks_.size(); ++i) {
        if (looks_[i].mesh == mesh && looks_[i].material == material &&
            looks_[i].stretch == stretch) {
            return static_cast<uint32_t>(i);
        }
    }
    looks_.push_back({mesh, material, stretch});
    if (looks_.size() == 1) setSharedMaterial(material);  // the batch's place among renderers
    return static_cast<uint32_t>(looks_.size() - 1);
}

uint32_t MeshBatch::add(const Transform& transform, uint32_t look) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<uint32_t>(copies_.size());
        copies_.emplace_back();
    }
    Copy& c = copies_[slot];
    // A reused slot is reset first, so it starts without a cell and gets its box at its first
    // drawing.
    c = Copy{};
    c.transform = &transform;
    c.look = look;
    // Appending keeps `order_` sorted by serial, which `remove` relies on to find the newest copy
    // at its back.
    c.order = static_cast<uint32_t>(order_.size());
    c.serial = ++serials_;
    newest_ = c.serial;
    order_.push_back(slot);
    ++live_;
    return slot;
}

void MeshBatch::remove(uint32_t id) {
    // Ids out of range and slots already freed are ignored, so a slot cannot enter `free_` twice.
    if (id >= copies_.size() || !copies_[id].transform) return;
    Copy& c = copies_[id];
    if (c.cell != kNone) {
        // Drawn: the picture loses what it covered there.
        gameObject().scene().areaRemoved(gameObject().layer(), c.box);
        unfile(c);
    }
    // Leaves a gap instead of shifting the list, so the `order` stored in the other copies stays
    // right.
    order_[c.order] = kNone;
    c.transform = nullptr;
    if (c.serial == newest_) {
        // The newest live copy is the last one in order.
        while (!order_.empty() && order_.back() == kNone) order_.pop_back();
        newest_ = order_.empty() ? 0 : copies_[order_.back()].serial;
    }
    free_.push_back(id);
    --live_;
    // Closes the gaps once fewer than half the entries are live: 100 entries shrink at 49 live
    // copies but not at 50. This spreads the cost of the pass over many removals.
    if (order_.size() > 64 && live_ * 2 < order_.size()) compact();
}

// Reports the whole batch as changed instead of one area per copy. Looks and grid dimensions are
// kept, and all earlier ids become invalid.
void MeshBatch::clear() {
    if (live_ > 0) gameObject().scene().rendererChanged(*this);
    copies_.clear();
    free_.clear();
    order_.clear();
    for (auto& cell : cells_) cell.clear();
    live_ = 0;
    newest_ = 0;
    reach_ = 0.0f;
}

// Slides live entries forward in place, keeping their order and updating each copy's index into
// the list.
void MeshBatch::compact() {
    size_t n = 0;
    for (uint32_t slot : order_) {
        if (slot == kNone) continue;
        copies_[slot].order = static_cast<uint32_t>(n);
        order_[n++] = slot;
    }
    order_.resize(n);
}

void MeshBatch::setGrid(glm::vec2 min, glm::vec2 max, float cell) {
    gridMin_ = min;
    gridMax_ = glm::max(max, min);
    cellSize_ = cell > 0.0f ? cell : 1.0f;
    // Rounded up so that a partial cell counts: a width of 10 with cells of 4 gives 3 columns. An
    // empty extent still gets one.
    columns_ = std::max(1u, static_cast<uint32_t>(std::ceil((gridMax_.x - min.x) / cellSize_)));
    rows_ = std::max(1u, static_cast<uint32_t>(std::ceil((gridMax_.y - min.y) / cellSize_)));
    cells_.assign(static_cast<size_t>(columns_) * rows_, {});
    // Old cell numbers mean nothing in the new grid, so each copy is unfiled and takes its box
    // again at its next drawing.
    for (Copy& c : copies_) c.cell = kNone;
    reach_ = 0.0f;
}

uint32_t MeshBatch::cellOf(float x, float y) const {
    // Points off the grid (and NaN) fall into the border cells, so a clamped range of cells
    // still holds every copy near a box.
    auto index = [this](float value, float min, uint32_t count) {
        const float c = std::floor((value - min) / cellSize_);
        // Written as a negated test so that NaN lands in cell 0 too. With 3 columns of width 4
        // from 0, x = 9 gives column 2, x = 25 is clamped to 2, and x = -3 gives 0.
        if (!(c > 0.0f)) return 0u;
        if (c >= static_cast<float>(count - 1)) return count - 1;
        return static_cast<uint32_t>(c);
    };
    return index(y, gridMin_.y, rows_) * columns_ + index(x, gridMin_.x, columns_);
}

void MeshBatch::file(uint32_t slot, const glm::mat4& m) {
    Copy& c = copies_[slot];
    // Leaves the old cell first, so a copy is listed in one cell at most.
    if (c.cell != kNone) unfile(c);
    const Look& look = looks_[c.look];
    Bounds b = transformBounds(look.mesh->bounds(), m);
    if (look.stretch) {
        const glm::vec2 at(m[3]);
        const glm::vec2 by = look.stretch(at);
        // Scales the box about the copy's position, not its centre: at x = 10, a box of 9..12
        // stretched by 2 becomes 8..14. The min and max below keep it ordered if a factor is
        // negative.
        const glm::vec2 lo = at + (glm::vec2(b.min) - at) * by;
        const glm::vec2 hi = at + (glm::vec2(b.max) - at) * by;
        b.min = glm::vec3(glm::min(lo, hi), b.min.z);
        b.max = glm::vec3(glm::max(lo, hi), b.max.z);
    }
    c.box = b;
    reach_ = std::max({reach_, (b.max.x - b.min.x) * 0.5f, (b.max.y - b.min.y) * 0.5f});
    if (cells_.empty()) setGrid(gridMin_, gridMax_, cellSize_);
    // The box centre picks the single cell, however many cells the box overlaps.
    c.cell = cellOf((b.min.x + b.max.x) * 0.5f, (b.min.y + b.max.y) * 0.5f);
    std::vector<uint32_t>& cell = cells_[c.cell];
    c.cellSlot = static_cast<uint32_t>(cell.size());
    cell.push_back(slot);
}

// Constant-time removal: the cell's last slot takes the vacated place and its `cellSlot` is
// updated. If the copy is itself the last, it is written over itself and then popped.
void MeshBatch::unfile(Copy& c) {
    std::vector<uint32_t>& cell = cells_[c.cell];
    const uint32_t moved = cell.back();
    cell[c.cellSlot] = moved;
    copies_[moved].cellSlot = c.cellSlot;
    cell.pop_back();
    c.cell = kNone;
}

glm::mat4 MeshBatch::matrixOf(const Copy& c) {
    // Copies mostly share a parent: its matrix is made once a drawing.
    const Transform* parent = c.transform->parent();
    if (!parent) return c.transform->localMatrix();
    if (parent != cachedParent_) {
        cachedParent_ = parent;
        cachedParentMatrix_ = parent->localToWorldMatrix();
    }
    return cachedParentMatrix_ * c.transform->localMatrix();
}

void MeshBatch::draw(const Range& range, const Run& run) {
    // The cached matrix holds for one drawing only, as the parent may have moved since the last.
    cachedParent_ = nullptr;
    const bool whole = range.after == 0 && !range.box;
    matrices_.clear();
    uint32_t runLook = kNone;
    auto flush = [&] {
        // `runLook` is still `kNone` at the first flush, but no matrices are waiting then, so
        // `looks_` is not indexed with it.
        if (!matrices_.empty()) run(looks_[runLook], matrices_.data(), matrices_.size());
        matrices_.clear();
    };
    auto take = [&](uint32_t slot) {
        const Copy& c = copies_[slot];
        if (c.look >= looks_.size() || !looks_[c.look].mesh) return;
        const glm::mat4 m = matrixOf(c);
        // A copy's box is taken when it is first drawn, and anew by a drawing of all.
        if (whole || c.cell == kNone) file(slot, m);
        // Runs follow drawing order and are not regrouped: looks A, A, B, A give three calls with
        // 2, 1 and 1 matrices.
        if (c.look != runLook || matrices_.size() >= kChunk) {
            flush();
            runLook = c.look;
        }
        matrices_.push_back(m);
    };
    if (range.ids) {
        // These ids are not checked, so they must belong to live copies, as those from `find` do
        // until a copy is removed.
        for (size_t i = 0; i < range.idCount; ++i) take(range.ids[i]);
        flush();
        return;
    }
    if (!range.box) {
        for (uint32_t slot : order_) {
            if (slot == kNone) continue;
            const Copy& c = copies_[slot];
            if (c.serial > range.after && c.serial <= range.through) take(slot);
        }
        flush();
        return;
    }
    find(range, found_);
    for (uint32_t slot : found_) take(slot);
    flush();
}

void MeshBatch::find(const Range& range, std::vector<uint32_t>& out) {
    out.clear();
    if (!range.box) return;
    // Only copies already drawn have boxes; a box drawing leaves out those it does not know.
    const glm::vec4 box = *range.box;
    if (!cells_.empty()) {
        // Copies are filed by box centre, so the search area grows by `reach_` to catch centres
        // outside the box: with a reach of 2, a box over x 10..12 searches 8..14. The two corner
        // cells then split into rows and columns.
        const uint32_t lo = cellOf(box.x - reach_, box.y - reach_);
        const uint32_t hi = cellOf(box.z + reach_, box.w + reach_);
        for (uint32_t y = lo / columns_; y <= hi / columns_; ++y) {
            for (uint32_t x = lo % columns_; x <= hi % columns_; ++x) {
                for (uint32_t slot : cells_[y * columns_ + x]) {
                    const Copy& c = copies_[slot];
                    if (c.serial <= range.after || c.serial > range.through) continue;
                    // Boxes that merely touch at an edge count as meeting.
                    if (c.box.max.x < box.x || c.box.min.x > box.z || c.box.max.y < box.y ||
                        c.box.min.y > box.w) {
                        continue;
                    }
                    out.push_back(slot);
                }
            }
        }
    }
    // The walk yields slots cell by cell; sorting restores the drawing order, on which overlaps
    // depend.
    std::sort(out.begin(), out.end(),
              [this](uint32_t a, uint32_t b) { return copies_[a].order < copies_[b].order; });
}

Bounds MeshBatch::worldBounds() const {
    // The grid's extent: where the copies are meant to lie.
    return Bounds{{gridMin_.x, gridMin_.y, -1e-3f}, {gridMax_.x, gridMax_.y, 1e-3f}};
}

// Drops the copies and the grid without notifying the scene, unlike `clear`.
void MeshBatch::onDestroy() {
    copies_.clear();
    free_.clear();
    order_.clear();
    cells_.clear();
    live_ = 0;
}

}  // namespace orbiclast
