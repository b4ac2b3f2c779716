#include "planet/DamagedGround.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <limits>

#include "deformation/CraterDeformation.h"
#include "deformation/DamageMarkers.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

// Bilinear reads of the damage texture reach a texel past a marker's box.
constexpr float kMarkerMargin = 0.02f;
// Shallower dents (a beam's scorching, a repair half done) are no craters.
constexpr float kShallowest = 0.05f;
// A vertex's tangent slot when no crater is near: far out along its own direction.
constexpr float kNoCrater = 8.0f;

glm::vec4 noCrater(const glm::vec3& original) {
    const float length = glm::length(original);
    return glm::vec4(length > 0.0f ? original * (kNoCrater / length) : glm::vec3(kNoCrater), 0.0f);
}

int64_t cellKey(const glm::ivec3& c) {
    constexpr int64_t kSpan = 1 << 20;
    return ((static_cast<int64_t>(c.x) + kSpan / 2) * kSpan + (c.y + kSpan / 2)) * kSpan +
           (c.z + kSpan / 2);
}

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
    // A new mesh can take the freed one's address: it is told apart by ownership.
    if (mesh.get() != mesh_ || meshRef_.lock() != mesh || mesh->topologyVersion() != topology_) {
        reset(mesh, *hole);
    }
    following_ = true;
    if (mesh->version() != seenVersion_) {
        ranges_.clear();
        if (seenVersion_ == 0 || !mesh->positionEditsSince(seenVersion_, ranges_)) {
            ranges_.assign(1, {0, static_cast<uint32_t>(mesh->vertexCount())});
        }
        if (!whole_) followEdits(*mesh, *hole);
        followCraters(*mesh, *hole);
        // The crater edits above are this component's own.
        seenVersion_ = mesh->version();
    }
    if (!whole_) {
        followMarkers();
        if (static_cast<float>(joined_.size()) >
            kWholeShare * static_cast<float>(isJoined_.size())) {
            whole_ = true;
        }
    }
    drawWhole(whole_);
    showFrost();
}

void DamagedGround::showFrost() {
    const DamageMarkers* plane = markers();
    const bool frost = plane && plane->countOf(DamageMarkers::kIceMarker) > 0;
    if (frost == frost_) return;
    frost_ = frost;
    if (Material* m = planet_.get()->material()) m->setKeyword(kFrost, frost);
}

void DamagedGround::drawWhole(bool whole) {
    MeshRenderer* planet = planet_.get();
    planet->setAddedKeyword(whole ? "" : kGroundOnly);
    const bool rayCast =
        !whole && mesh_ && rayCastGround && joinedArea_ <= kRayCastShare * sphereArea_;
    planet->setSphereImpostor(rayCast ? sphere_ : 0.0f);
}

bool DamagedGround::finelyFaceted(const Mesh& mesh, float radius) {
    // The middle of a facet lies deepest under the sphere; past a thousandth of the radius the
    // sphere's round outline and light would differ from the facets' by a pixel at the limb.
    const auto& tris = mesh.triangles();
    const auto& p = mesh.vertices();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const auto a = static_cast<size_t>(tris[t]), b = static_cast<size_t>(tris[t + 1]),
                   c = static_cast<size_t>(tris[t + 2]);
        if (a >= p.size() || b >= p.size() || c >= p.size()) return false;
        if (glm::length((p[a] + p[b] + p[c]) / 3.0f) < radius * 0.999f) return false;
    }
    return radius > 0.0f;
}

float DamagedGround::sphereYaw(const Mesh& mesh) {
    // Two points of the mapping: the vertex at longitude -180 on the equator gives the turn,
    // the one at longitude -90, latitude 45 checks it.
    const auto& uv = mesh.uv();
    const auto& positions = mesh.vertices();
    auto at = [&](glm::vec2 want) -> const glm::vec3* {
        for (size_t v = 0; v < uv.size() && v < positions.size(); ++v) {
            if (glm::distance(uv[v], want) < 1e-4f) return &positions[v];
        }
        return nullptr;
    };
    const glm::vec3* west = at({0.0f, 0.5f});
    const glm::vec3* check = at({0.25f, 0.75f});
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    if (!west || !check || glm::length(*west) < 1e-6f || glm::length(*check) < 1e-6f) return kNone;
    const glm::vec3 w = glm::normalize(*west);
    const float yaw = std::atan2(w.z, -w.x);
    // Longitude -90, latitude 45, turned about y as the mesh is (+x towards -z).
    const float h = std::sqrt(0.5f);
    const float c = std::cos(yaw), s = std::sin(yaw);
    const glm::vec3 want(-h * s, h, -h * c);
    if (std::abs(w.y) > 1e-3f || glm::distance(glm::normalize(*check), want) > 1e-3f) return kNone;
    return glm::degrees(yaw);
}

void DamagedGround::reset(const MeshRef& mesh, const CraterDeformation& hole) {
    mesh_ = mesh.get();
    meshRef_ = mesh;
    topology_ = mesh->topologyVersion();
    seenVersion_ = 0;
    const float yaw = sphereYaw(*mesh);
    sphere_ = std::isnan(yaw) || !finelyFaceted(*mesh, hole.surfaceRadius()) ? 0.0f
                                                                             : hole.surfaceRadius();
    if (Material* material = sphere_ > 0.0f ? planet_.get()->material() : nullptr) {
        material->setFloat("_SphereYaw", yaw);
    }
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

    // Craters: none yet; the first look compares every position with its original.
    const auto& originals = hole.originals();
    home_.resize(n);
    std::vector<glm::vec4> slots(n);
    for (size_t v = 0; v < n; ++v) {
        home_[v] = v < originals.size() ? originals[v] : mesh->vertices()[v];
        slots[v] = noCrater(home_[v]);
    }
    seen_ = home_;
    mesh->setTangents(std::move(slots));
    sphereArea_ = 0.0;
    joinedArea_ = 0.0;
    for (size_t t = 0; t < count && sphere_ > 0.0f; ++t) sphereArea_ += areaOf(t);
    craterOf_.assign(n, -1);
    craters_.clear();
    mark_.assign(n, 0);
    // The grid's cells hold a crater's reach: about five edges of the mesh.
    double edges = 0.0;
    const size_t sample = std::min<size_t>(count, 4096);
    for (size_t t = 0; t < sample; ++t) {
        const size_t a = static_cast<size_t>(tris[t * 3]);
        const size_t b = static_cast<size_t>(tris[t * 3 + 1]);
        if (a < n && b < n) edges += glm::distance(home_[a], home_[b]);
    }
    cell_ = sample > 0 ? static_cast<float>(edges / static_cast<double>(sample)) * 5.5f : 0.0f;
    spatial_.clear();
    if (cell_ > 0.0f) {
        spatial_.reserve(n);
        for (size_t v = 0; v < n; ++v) {
            const glm::ivec3 c(glm::floor(home_[v] / cell_));
            spatial_.emplace_back(cellKey(c), static_cast<int32_t>(v));
        }
        std::sort(spatial_.begin(), spatial_.end());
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
    if (sphere_ > 0.0f) joinedArea_ += areaOf(static_cast<size_t>(triangle));
}

double DamagedGround::areaOf(size_t triangle) const {
    const auto& tris = mesh_->triangles();
    const glm::vec3& a = home_[static_cast<size_t>(tris[triangle * 3])];
    const glm::vec3& b = home_[static_cast<size_t>(tris[triangle * 3 + 1])];
    const glm::vec3& c = home_[static_cast<size_t>(tris[triangle * 3 + 2])];
    return 0.5 * static_cast<double>(glm::length(glm::cross(b - a, c - a)));
}

void DamagedGround::followEdits(const Mesh& mesh, const CraterDeformation& hole) {
    const size_t n = mesh.vertexCount();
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

void DamagedGround::nearby(const glm::vec3& p, float reach, std::vector<int32_t>& out) const {
    out.clear();
    if (!(cell_ > 0.0f)) return;
    const glm::ivec3 lo(glm::floor((p - reach) / cell_));
    const glm::ivec3 hi(glm::floor((p + reach) / cell_));
    for (int z = lo.z; z <= hi.z; ++z) {
        for (int y = lo.y; y <= hi.y; ++y) {
            for (int x = lo.x; x <= hi.x; ++x) {
                const int64_t key = cellKey({x, y, z});
                auto it = std::lower_bound(spatial_.begin(), spatial_.end(),
                                           std::make_pair(key, int32_t{-1}));
                for (; it != spatial_.end() && it->first == key; ++it) {
                    if (glm::distance(home_[static_cast<size_t>(it->second)], p) < reach) {
                        out.push_back(it->second);
                    }
                }
            }
        }
    }
}

void DamagedGround::followCraters(const Mesh& mesh, const CraterDeformation& hole) {
    const size_t n = std::min(mesh.vertexCount(), seen_.size());
    const auto& positions = mesh.vertices();
    const auto& originals = hole.originals();
    const float radius = hole.surfaceRadius();
    auto originalOf = [&](size_t v) { return v < originals.size() ? originals[v] : home_[v]; };
    auto travel = [&](size_t v) { return glm::distance(positions[v], originalOf(v)); };
    const float tolerance = 1e-5f * radius;

    changed_.clear();
    for (const Mesh::VertexRange& r : ranges_) {
        for (size_t v = r.begin; v < std::min<size_t>(r.end, n); ++v) {
            if (positions[v] == seen_[v]) continue;
            seen_[v] = positions[v];
            changed_.push_back(static_cast<int32_t>(v));
            mark_[v] = 1;
        }
    }
    if (changed_.empty()) return;

    std::vector<size_t> affected;
    std::vector<int32_t> cluster;
    for (int32_t start : changed_) {
        if (mark_[static_cast<size_t>(start)] != 1) continue;
        // What one strike moved: the changed vertices that share triangles.
        cluster.clear();
        stack_.assign(1, start);
        mark_[static_cast<size_t>(start)] = 2;
        while (!stack_.empty()) {
            const auto v = static_cast<size_t>(stack_.back());
            stack_.pop_back();
            cluster.push_back(static_cast<int32_t>(v));
            for (uint32_t i = vertexStart_[v]; i < vertexStart_[v + 1]; ++i) {
                const auto t = static_cast<size_t>(vertexTriangles_[i]);
                for (size_t k = 0; k < 3; ++k) {
                    const auto w = static_cast<size_t>(mesh.triangles()[t * 3 + k]);
                    if (w < n && mark_[w] == 1) {
                        mark_[w] = 2;
                        stack_.push_back(static_cast<int32_t>(w));
                    }
                }
            }
        }
        glm::vec3 middle(0.0f);
        int moved = 0;
        for (int32_t v : cluster) {
            const auto i = static_cast<size_t>(v);
            if (craterOf_[i] >= 0) affected.push_back(static_cast<size_t>(craterOf_[i]));
            if (travel(i) > tolerance) {
                middle += originalOf(i);
                ++moved;
            }
        }
        if (moved == 0) continue;
        middle /= static_cast<float>(moved);
        int32_t centre = -1;
        float best = 1e30f;
        for (int32_t v : cluster) {
            const auto i = static_cast<size_t>(v);
            const float d = glm::distance(originalOf(i), middle);
            if (travel(i) > tolerance && d < best) {
                best = d;
                centre = v;
            }
        }
        const int32_t owner = craterOf_[static_cast<size_t>(centre)];
        if (owner >= 0 && craters_[static_cast<size_t>(owner)].centre == centre) continue;
        if (travel(static_cast<size_t>(centre)) < kShallowest * radius) continue;
        double spread = 0.0;
        for (int32_t v : cluster) {
            if (v != centre && travel(static_cast<size_t>(v)) > tolerance) {
                spread += glm::distance(originalOf(static_cast<size_t>(v)),
                                        originalOf(static_cast<size_t>(centre)));
            }
        }
        // The opening's outline runs through the still vertices next to the moved ones; the
        // pit's round mouth (the rim at 1) takes in the farthest of them, or a corner of that
        // outline would show past the mouth's soft edge.
        const glm::vec3 middleOf = originalOf(static_cast<size_t>(centre));
        const glm::vec3 up = glm::normalize(middleOf);
        float opening = 0.0f;
        for (int32_t v : cluster) {
            const auto i = static_cast<size_t>(v);
            if (travel(i) <= tolerance) continue;
            for (uint32_t k = vertexStart_[i]; k < vertexStart_[i + 1]; ++k) {
                const auto t = static_cast<size_t>(vertexTriangles_[k]);
                for (size_t c = 0; c < 3; ++c) {
                    const auto w = static_cast<size_t>(mesh.triangles()[t * 3 + c]);
                    if (w >= n || travel(w) > tolerance) continue;
                    glm::vec3 offset = originalOf(w) - middleOf;
                    offset -= glm::dot(offset, up) * up;
                    opening = std::max(opening, glm::length(offset));
                }
            }
        }
        Crater crater;
        crater.centre = centre;
        crater.radius = moved > 1
                            ? 2.0f * static_cast<float>(spread) / static_cast<float>(moved - 1)
                            : cell_ / 2.75f;
        crater.radius = std::max(crater.radius, opening);
        affected.push_back(craters_.size());
        craters_.push_back(crater);
    }
    for (int32_t v : changed_) mark_[static_cast<size_t>(v)] = 0;

    std::sort(affected.begin(), affected.end());
    affected.erase(std::unique(affected.begin(), affected.end()), affected.end());
    uint32_t lo = UINT32_MAX;
    uint32_t hi = 0;
    for (size_t k : affected) {
        Crater& c = craters_[k];
        c.depth = std::min(travel(static_cast<size_t>(c.centre)) / radius, 2.0f);
        // A beam's shallow dents are no pits: they keep the plain look (and never take a
        // crater's ground from it).
        if (c.depth < kShallowest) c.depth = 0.0f;
        paintCrater(k, hole, lo, hi);
    }
    if (lo <= hi) mesh_->markDirty(Mesh::kTangents, lo, hi + 1);
}

void DamagedGround::paintCrater(size_t k, const CraterDeformation& hole, uint32_t& lo,
                                uint32_t& hi) {
    const Crater& c = craters_[k];
    const auto& originals = hole.originals();
    auto originalOf = [&](size_t v) { return v < originals.size() ? originals[v] : home_[v]; };
    const glm::vec3 centre = originalOf(static_cast<size_t>(c.centre));
    const glm::vec3 up = glm::normalize(centre);
    std::vector<glm::vec4>& slots = mesh_->editTangents();
    const bool gone = !(c.depth > 1e-5f);
    nearby(centre, kCraterReach * c.radius, stack_);
    for (int32_t v : stack_) {
        const auto i = static_cast<size_t>(v);
        glm::vec3 offset = originalOf(i) - centre;
        offset = (offset - glm::dot(offset, up) * up) / c.radius;
        const float r = glm::length(offset);
        if (gone) {
            if (craterOf_[i] != static_cast<int32_t>(k)) continue;
            craterOf_[i] = -1;
            slots[i] = noCrater(originalOf(i));
        } else {
            if (r >= kCraterReach) continue;
            const int32_t owner = craterOf_[i];
            if (owner >= 0 && owner != static_cast<int32_t>(k) &&
                glm::length(glm::vec3(slots[i])) < r) {
                continue;  // nearer to the crater that has it
            }
            craterOf_[i] = static_cast<int32_t>(k);
            slots[i] = glm::vec4(offset, c.depth);
            // Past 1.6 radii the ejecta are gone: nothing there to shade as damage.
            if (!whole_ && r < 1.6f) {
                for (uint32_t t = vertexStart_[i]; t < vertexStart_[i + 1]; ++t) {
                    join(vertexTriangles_[t]);
                }
            }
        }
        lo = std::min(lo, static_cast<uint32_t>(v));
        hi = std::max(hi, static_cast<uint32_t>(v));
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
