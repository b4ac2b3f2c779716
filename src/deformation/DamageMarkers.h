#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"
#include "platform/Template.h"

namespace orbiclast {

class MeshBatch;

// The marker plane: the flat plane z = 0 (x -2.28..2.28, y -2.2..2.2) in which every tool's
// damage markers live, on the layer "deformation", as direct children of the object tagged
// "DamagePrefabParent". It sits on that object; `of` finds or adds it.
//
// Besides the plane's map from mesh texture coordinates, it keeps a uniform grid over the
// plane of every child, one per marker name, so "every marker within r of P" costs what lies
// near P of the names asked for, not what the player has placed so far. The answers are those of a
// walk over the parent's direct children: the same markers (distance < r with z counted, destroyed
// ones left out), in child order.
//
// Markers stay where they were made. Children put under the parent by other means (a test, a
// tool that does not come through here) are picked up at the next query, which then rebuilds
// the index once in child order.
//
// Markers of a template registered with its look are drawn by the plane: the object (its name,
// layer, place among the children, pose) is made as an instance would be, but it carries no
// renderer; a MeshBatch on the parent draws the look at the marker's pose, in the order the
// markers were made, as their renderers would. Such a marker shows while it lives, whatever its
// active state.
class DamageMarkers : public Component {
public:
    static constexpr float kMinX = -2.28f;
    static constexpr float kMaxX = 2.28f;
    static constexpr float kMinY = -2.2f;
    static constexpr float kMaxY = 2.2f;
    static constexpr float kCellSize = 0.1f;
    // The render layer of every marker, by number and by name (named at start-up by the game's
    // registry); other cameras leave it out.
    static constexpr int kLayer = 8;
    static inline const std::string layerName = "deformation";

    // Marker template names, one per kind. None is contained in another, so a kind test by
    // name substring never takes one kind for another.
    static constexpr std::string_view kLaserMarker = "dmg_prefab_laser";
    static constexpr std::string_view kIceMarker = "dmg_ice_frost";
    static constexpr std::string_view kWaterMarker = "dmg_water_wet";
    static constexpr std::string_view kRocketMarker = "dmg_rocket";
    static constexpr std::string_view kShipMarker = "dmg_ship_burn";
    // "laser", "ice", "water", "rocket" or "ship" for a marker's object name, "" for others.
    static std::string_view kindOf(std::string_view objectName);

    // A mesh texture coordinate on the plane: for quality "high" the range 0.015..0.985 spans
    // the plane; for any other quality 0..1 spans it shifted by (+0.05, -0.05).
    static glm::vec2 mapToTexture(glm::vec2 coords, std::string_view quality);
    // (ax, ay, bx, by) with plane point = (u * ax + bx, v * ay + by): mapToTexture as a linear
    // map, for the planet shader.
    static glm::vec4 markerMap(std::string_view quality);
    // Publishes markerMap(quality) as the shader global "_MarkerMap"; call on quality changes.
    static void applyQuality(std::string_view quality);

    // Marker templates by name, so a recorded marker can be made again: whoever makes a marker
    // template registers it (kept weakly; the last one of a name wins). Returns `tmpl`.
    static TemplateRef registered(TemplateRef tmpl);
    // The same for a template whose instances are its root alone with a MeshFilter of `mesh`
    // and a MeshRenderer of `material`: the markers `create` makes of it are drawn by the plane
    // instead (see above), and its build is not run for them. `roundOnGlobe`: the material
    // draws with the round-marker shader, which widens the quad across the plane towards the
    // poles (see roundWidening).
    static TemplateRef registered(TemplateRef tmpl, MeshRef mesh, MaterialRef material,
                                  bool roundOnGlobe = false);
    // How many times wider across x the round-marker shader draws a quad centred at plane
    // height `y` at the current quality (1..4; below 1 where it narrows, reported as 1).
    static float roundWidening(float y);
    // The registered template of `name`, null when none lives.
    static TemplateRef templateNamed(std::string_view name);

    // The plane of `parent`, added to it on first use (indexing the children it already has).
    static DamageMarkers* of(GameObject& parent);

    // A new marker from `tmpl` at `position` on the layer "deformation", a child of this
    // object keeping its world position.
    GameObject* create(const Template& tmpl, const glm::vec3& position);

    // Appends to `out`, in child order, every live marker whose distance to `point` is below
    // `radius` and whose name does not contain `excluding` (nothing is excluded when empty).
    void within(const glm::vec3& point, float radius, std::string_view excluding,
                std::vector<GameObject*>& out);
    // Destroys what `within` finds, in child order; returns how many.
    size_t destroyWithin(const glm::vec3& point, float radius, std::string_view excluding = {});

    // Indexes the children again, in child order: after markers were moved among them.
    void reindex() { rebuild(); }

    // Markers known, destroyed ones included until the end of their frame.
    size_t size() const { return count_; }
    // Of those, the markers whose name contains `kind` (one of the template names above).
    size_t countOf(std::string_view kind) const;

    // Where markers were laid, for the one reader that follows what the damage texture can
    // show: appends to `out` the plane box (min x, min y, max x, max y) of each marker's
    // renderers as it joined, for the markers that joined since the last call, and forgets
    // them. Children put under the parent by other means are picked up first. Untaken boxes
    // are kept up to twice the markers there are (at least 4096); past that they are dropped
    // and the next call hands over every marker's box again.
    void takeFootprints(std::vector<glm::vec4>& out);

    // The index (and the plane's drawing) hears of a marker's end however it is destroyed: by
    // a tool, by a planet reload emptying the parent, by the scene unloading.
    void onChildDestroyed(GameObject& child) override;
    void onDestroy() override;

private:
    static constexpr uint32_t kGrids = 8;
    static constexpr uint32_t kNoCopy = 0xffffffffu;
    struct Entry {
        glm::vec3 position;
        uint32_t kind;  // index into kinds_
        uint64_t order;
        GameObject* object;
        uint32_t copy;  // in the plane's MeshBatch; kNoCopy when the marker draws itself
    };
    struct Hit {
        uint64_t order;
        GameObject* object;
    };

    void ensureGrid();
    void add(GameObject& object, uint32_t copy);
    MeshBatch* batch();
    bool forget(std::vector<Entry>& list, const GameObject& object);
    void rebuild();
    void forgetAll();
    void moveToGone(std::vector<Entry>& cell, size_t slot);
    void syncWithChildren();
    static uint32_t gridOf(uint32_t kind);
    uint32_t cellOf(uint32_t grid, float x, float y) const;
    uint32_t kindIndex(const std::string& name);

    // Grids of kColumns x kRows cells, row by row: one per name in kinds_ order, the last
    // shared by the names beyond.
    std::vector<std::vector<Entry>> cells_;
    // Destroyed markers a query met, counted but out of the grid until their objects leave.
    std::vector<Entry> gone_;
    std::vector<std::string> kinds_;
    std::vector<size_t> perKind_;  // markers known, by index into kinds_
    std::vector<Hit> hits_;
    std::vector<uint8_t> excluded_;
    size_t count_ = 0;
    uint64_t nextOrder_ = 0;
    std::vector<glm::vec4> footprints_;
    bool footprintsDropped_ = false;
    Ref<MeshBatch> batch_;
};

}  // namespace orbiclast
