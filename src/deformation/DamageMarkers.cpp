#include "deformation/DamageMarkers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <unordered_map>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Layers.h"
#include "platform/MeshBatch.h"
#include "platform/Renderer.h"
#include "platform/Scene.h"
#include "platform/Shader.h"
#include "platform/Template.h"
#include "state/GameInstance.h"
#include "state/StrikeObserver.h"

namespace orbiclast {
namespace {

const auto kColumns = static_cast<uint32_t>(
    std::ceil((DamageMarkers::kMaxX - DamageMarkers::kMinX) / DamageMarkers::kCellSize));
const auto kRows = static_cast<uint32_t>(
    std::ceil((DamageMarkers::kMaxY - DamageMarkers::kMinY) / DamageMarkers::kCellSize));

// Cell coordinate of `value` on an axis starting at `min`; points off the plane (and NaN) fall
// into the border cells, so a query's clamped cell range still holds every marker near it.
uint32_t cellIndex(float value, float min, uint32_t count) {
    const float c = std::floor((value - min) / DamageMarkers::kCellSize);
    if (!(c > 0.0f)) return 0;
    if (c >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<uint32_t>(c);
}

}  // namespace

std::string_view DamageMarkers::kindOf(std::string_view objectName) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKinds{{
        {kLaserMarker, "laser"},
        {kIceMarker, "ice"},
        {kWaterMarker, "water"},
        {kRocketMarker, "rocket"},
        {kShipMarker, "ship"},
    }};
    for (const auto& [name, kind] : kKinds) {
        if (objectName.find(name) != std::string_view::npos) return kind;
    }
    return {};
}

glm::vec2 DamageMarkers::mapToTexture(glm::vec2 coords, std::string_view quality) {
    const float u = coords.x;
    const float v = coords.y;
    if (isHigh(quality)) {
        constexpr float kX = 4.56f / 0.97f;  // 4.7010307
        constexpr float kY = 4.4f / 0.97f;   // 4.5360823
        return {(u - 0.015f) * kX - 2.28f, (v - 0.015f) * kY - 2.2f};
    }
    return {u * 4.56f - 2.28f + 0.05f, v * 4.4f - 2.2f - 0.05f};
}

glm::vec4 DamageMarkers::markerMap(std::string_view quality) {
    if (isHigh(quality)) {
        const float ax = 4.56f / 0.97f;
        const float ay = 4.4f / 0.97f;
        return {ax, ay, -0.015f * ax - 2.28f, -0.015f * ay - 2.2f};
    }
    return {4.56f, 4.4f, -2.28f + 0.05f, -2.2f - 0.05f};
}

void DamageMarkers::applyQuality(std::string_view quality) {
    Shader::setGlobalVector("_MarkerMap", markerMap(quality));
}

DamageMarkers* DamageMarkers::of(GameObject& parent) {
    if (auto* markers = parent.getComponent<DamageMarkers>()) return markers;
    auto* markers = parent.addComponent<DamageMarkers>();
    markers->rebuild();
    return markers;
}

namespace {

struct Registered {
    std::weak_ptr<const Template> tmpl;
    MeshRef mesh;  // with `material`, the look the plane draws; null: the template draws itself
    MaterialRef material;
    bool round = false;
};

std::unordered_map<std::string, Registered>& markerTemplates() {
    static std::unordered_map<std::string, Registered> registry;
    return registry;
}

}  // namespace

TemplateRef DamageMarkers::registered(TemplateRef tmpl) {
    if (tmpl) markerTemplates()[tmpl->name] = {tmpl, nullptr, nullptr, false};
    return tmpl;
}

TemplateRef DamageMarkers::registered(TemplateRef tmpl, MeshRef mesh, MaterialRef material,
                                      bool roundOnGlobe) {
    if (tmpl) {
        markerTemplates()[tmpl->name] = {tmpl, std::move(mesh), std::move(material), roundOnGlobe};
    }
    return tmpl;
}

float DamageMarkers::roundWidening(float y) {
    // As the marker shader computes it: a degree of longitude spans ax / 360 of the plane, a
    // degree of latitude ay / 180, and the widening stops at four times.
    const glm::vec4 map = markerMap(GameInstance::getInstance().quality);
    const glm::vec2 scale = glm::max(glm::abs(glm::vec2(map)), glm::vec2(1e-6f));
    const float latitude = ((y - map.w) / scale.y - 0.5f) * 3.14159265f;
    const float ratio = scale.x / (2.0f * scale.y);
    return std::max(1.0f, ratio / std::max(std::cos(latitude), 0.25f * ratio));
}

TemplateRef DamageMarkers::templateNamed(std::string_view name) {
    const auto it = markerTemplates().find(std::string(name));
    return it == markerTemplates().end() ? nullptr : it->second.tmpl.lock();
}

MeshBatch* DamageMarkers::batch() {
    if (!batch_.get()) {
        MeshBatch* b = gameObject().getComponent<MeshBatch>();
        if (!b) b = gameObject().addComponent<MeshBatch>();
        b->setGrid({kMinX, kMinY}, {kMaxX, kMaxY}, kCellSize);
        batch_ = b;
    }
    return batch_.get();
}

GameObject* DamageMarkers::create(const Template& tmpl, const glm::vec3& position) {
    if (StrikeObserver* o = StrikeObserver::active()) o->markerMade(*this, tmpl, position);
    syncWithChildren();
    const auto found = markerTemplates().find(tmpl.name);
    const Registered* look = found != markerTemplates().end() && found->second.mesh &&
                                     found->second.material &&
                                     found->second.tmpl.lock().get() == &tmpl
                                 ? &found->second
                                 : nullptr;
    if (!look) {
        GameObject* marker = scene().instantiate(tmpl, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker->setLayerRecursively(kLayer);
        marker->transform().setParent(&transform(), true);
        add(*marker, kNoCopy);
        return marker;
    }
    // The instance's root alone, where the instance would be: the plane draws its look.
    GameObject* marker = scene().createObject(tmpl.name + "(Clone)", &transform());
    marker->transform().setPosition(position);
    marker->setLayer(kLayer);
    MeshBatch* b = batch();
    // Drawn boxes a little wider than the shader's, for rounding: a box that falls short
    // leaves marks behind when the damage texture is drawn anew in part.
    const MeshBatch::Stretch round = [](glm::vec2 at) {
        return glm::vec2(roundWidening(at.y) * 1.01f, 1.0f);
    };
    add(*marker, b->add(marker->transform(),
                        b->look(look->mesh, look->material, look->round ? round : nullptr)));
    return marker;
}

void DamageMarkers::ensureGrid() {
    // A grid per name, so a query passes over the names it leaves out without a look; names
    // past the first few share the last grid, so odd names cannot make the grids many.
    const size_t grids = std::clamp<size_t>(kinds_.size(), 1, kGrids);
    const size_t cells = static_cast<size_t>(kColumns) * kRows * grids;
    if (cells_.size() < cells) cells_.resize(cells);
}

uint32_t DamageMarkers::gridOf(uint32_t kind) {
    return std::min<uint32_t>(kind, kGrids - 1);
}

uint32_t DamageMarkers::cellOf(uint32_t grid, float x, float y) const {
    return (grid * kRows + cellIndex(y, kMinY, kRows)) * kColumns + cellIndex(x, kMinX, kColumns);
}

uint32_t DamageMarkers::kindIndex(const std::string& name) {
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i] == name) return static_cast<uint32_t>(i);
    }
    kinds_.push_back(name);
    perKind_.push_back(0);
    return static_cast<uint32_t>(kinds_.size() - 1);
}

size_t DamageMarkers::countOf(std::string_view kind) const {
    size_t n = 0;
    for (size_t i = 0; i < kinds_.size(); ++i) {
        if (kinds_[i].find(kind) != std::string::npos) n += perKind_[i];
    }
    return n;
}

void DamageMarkers::add(GameObject& object, uint32_t copy) {
    const uint32_t kind = kindIndex(object.name());
    ensureGrid();
    const glm::vec3 p = object.transform().position();
    cells_[cellOf(gridOf(kind), p.x, p.y)].push_back({p, kind, nextOrder_++, &object, copy});
    ++count_;
    ++perKind_[kind];
    glm::vec4 box(p.x, p.y, p.x, p.y);
    auto cover = [&box](const Bounds& b) {
        box = glm::vec4(glm::min(glm::vec2(box), glm::vec2(b.min)),
                        glm::max(glm::vec2(box.z, box.w), glm::vec2(b.max)));
    };
    if (const MeshBatch* b = batch_.get(); b && copy != kNoCopy) {
        const MeshBatch::Look& look = b->looks()[b->lookOf(copy)];
        cover(transformBounds(look.mesh->bounds(), object.transform().localToWorldMatrix()));
    } else {
        for (const Renderer* r : object.getComponentsInChildren<Renderer>(true)) {
            cover(r->worldBounds());
        }
    }
    if (object.isDestroyed()) return;  // leaving at the end of this frame: it shows nothing
    if (footprints_.size() >= std::max<size_t>(4096, 2 * count_)) {
        footprints_.clear();
        footprintsDropped_ = true;
    }
    footprints_.push_back(box);
}

void DamageMarkers::takeFootprints(std::vector<glm::vec4>& out) {
    syncWithChildren();
    if (footprintsDropped_) {
        footprintsDropped_ = false;
        rebuild();
    }
    out.insert(out.end(), footprints_.begin(), footprints_.end());
    footprints_.clear();
}

bool DamageMarkers::forget(std::vector<Entry>& list, const GameObject& object) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].object != &object) continue;
        if (list[i].copy != kNoCopy) {
            if (MeshBatch* b = batch_.get()) b->remove(list[i].copy);
        }
        --perKind_[list[i].kind];
        list[i] = list.back();
        list.pop_back();
        --count_;
        return true;
    }
    return false;
}

void DamageMarkers::onChildDestroyed(GameObject& child) {
    if (cells_.empty()) return;
    // Markers stay where they were made: the cell of the child's place holds it, or the
    // destroyed ones a query set aside; a child moved since is looked for everywhere.
    const glm::vec3 p = child.transform().position();
    for (uint32_t kind = 0; kind < kinds_.size(); ++kind) {
        if (kinds_[kind] != child.name()) continue;
        if (forget(cells_[cellOf(gridOf(kind), p.x, p.y)], child)) return;
    }
    if (forget(gone_, child)) return;
    for (auto& cell : cells_) {
        if (forget(cell, child)) return;
    }
}

void DamageMarkers::forgetAll() {
    for (auto& cell : cells_) cell.clear();
    gone_.clear();
    count_ = 0;
    std::fill(perKind_.begin(), perKind_.end(), 0);
}

void DamageMarkers::rebuild() {
    // The plane keeps drawing the markers it draws; their copies go with them into the new
    // index, and copies of objects that are no longer children go.
    std::unordered_map<const GameObject*, uint32_t> copies;
    auto keep = [&copies](const std::vector<Entry>& list) {
        for (const Entry& e : list) {
            if (e.copy != kNoCopy) copies.emplace(e.object, e.copy);
        }
    };
    for (const auto& cell : cells_) keep(cell);
    keep(gone_);
    forgetAll();
    // Pending destructions stay counted (a query meeting one sets it aside) until their
    // end-of-frame removal, so the count keeps matching the child list.
    for (Transform* child : transform().children()) {
        const auto it = copies.find(&child->gameObject());
        if (it == copies.end()) {
            add(child->gameObject(), kNoCopy);
            continue;
        }
        add(child->gameObject(), it->second);
        copies.erase(it);
    }
    if (MeshBatch* b = batch_.get()) {
        for (const auto& [object, copy] : copies) b->remove(copy);
    }
}

void DamageMarkers::syncWithChildren() {
    if (static_cast<size_t>(transform().childCount()) != count_) rebuild();
}

void DamageMarkers::within(const glm::vec3& point, float radius, std::string_view excluding,
                           std::vector<GameObject*>& out) {
    syncWithChildren();
    if (cells_.empty() || !(radius > 0.0f)) return;
    excluded_.assign(kinds_.size(), 0);
    if (!excluding.empty()) {
        for (size_t i = 0; i < kinds_.size(); ++i) {
            excluded_[i] = kinds_[i].find(excluding) != std::string::npos ? 1 : 0;
        }
    }
    const uint32_t x0 = cellIndex(point.x - radius, kMinX, kColumns);
    const uint32_t x1 = cellIndex(point.x + radius, kMinX, kColumns);
    const uint32_t y0 = cellIndex(point.y - radius, kMinY, kRows);
    const uint32_t y1 = cellIndex(point.y + radius, kMinY, kRows);
    // The squared test only skips what is clearly out; the boundary is decided by the same
    // distance a walk computes.
    const float reach = radius * radius * 1.0001f + 1e-12f;
    hits_.clear();
    const auto grids = static_cast<uint32_t>(std::min<size_t>(kinds_.size(), kGrids));
    for (uint32_t grid = 0; grid < grids; ++grid) {
        if (grid + 1 < kGrids && excluded_[grid]) continue;
        for (uint32_t y = y0; y <= y1; ++y) {
            for (uint32_t x = x0; x <= x1; ++x) {
                std::vector<Entry>& cell = cells_[(grid * kRows + y) * kColumns + x];
                for (size_t i = 0; i < cell.size(); ++i) {
                    const Entry& e = cell[i];
                    if (excluded_[e.kind]) continue;
                    const glm::vec3 d = e.position - point;
                    if (glm::dot(d, d) > reach) continue;
                    if (!(glm::distance(e.position, point) < radius)) continue;
                    GameObject& object = *e.object;
                    if (object.isDestroyed()) {
                        // Out of the grid until its object leaves (many strikes between two
                        // frames would otherwise keep passing over what they destroyed).
                        moveToGone(cell, i--);
                        continue;
                    }
                    hits_.push_back({e.order, &object});
                }
            }
        }
    }
    std::sort(hits_.begin(), hits_.end(),
              [](const Hit& a, const Hit& b) { return a.order < b.order; });
    for (const Hit& h : hits_) out.push_back(h.object);
}

size_t DamageMarkers::destroyWithin(const glm::vec3& point, float radius,
                                    std::string_view excluding) {
    if (StrikeObserver* o = StrikeObserver::active()) {
        o->markersCleared(*this, point, radius, excluding);
    }
    std::vector<GameObject*> found;
    within(point, radius, excluding, found);
    for (GameObject* object : found) scene().destroy(object);
    return found.size();
}

void DamageMarkers::moveToGone(std::vector<Entry>& cell, size_t slot) {
    gone_.push_back(cell[slot]);
    cell[slot] = cell.back();
    cell.pop_back();
}

void DamageMarkers::onDestroy() {
    forgetAll();
}

}  // namespace orbiclast
