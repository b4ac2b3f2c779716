#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/Ref.h"
#include "state/StrikeRecord.h"

namespace orbiclast {

class CountryFinder;
class CraterDeformation;
class DamageMarkers;
class GameObject;
class MakeHole;
class Scene;
struct Template;

// The parts of the planet a strike record is made on: the MakeHole and CountryFinder of the
// object tagged "hole_maker" and the marker plane of "DamagePrefabParent". It fills and puts
// back checkpoints (positions, colours, markers in child order, country hits) and makes
// recorded steps again. While it changes the planet itself (`applying()`), what the planet
// reports is its own echo, not a player's step.
//
// Marker templates are known by the record's name index: from the markers recorded
// (`noteTemplate`) or, for a recipe's, looked up on the marker plane's list (`knownTemplate`).
// A target that is gone is skipped. Main thread only.
class StrikeTargets {
public:
    // Names are read from `record`, which outlives this.
    explicit StrikeTargets(const StrikeRecord& record) : record_(record) {}

    void find(Scene& scene);
    bool isHole(const CraterDeformation& hole) const;
    bool isPlane(const DamageMarkers& plane) const;
    bool isFinder(const CountryFinder& finder) const;
    bool applying() const { return applying_; }

    // Fills `into`, sharing what has not changed since `earlier` (null: shares nothing).
    void capture(StrikeRecord::Checkpoint& into, const StrikeRecord::Checkpoint* earlier) const;
    void restore(const StrikeRecord::Checkpoint& from);
    // Makes `step` again on the planet.
    void apply(const StrikeRecord::Step& step);
    // Makes steps [first, last) of the record again, the mesh written once at the end.
    void replay(size_t first, size_t last);
    // Strikes between these change the working mesh only; endBatch writes it once.
    void beginBatch();
    void endBatch();

    // `tmpl` made a marker recorded under name index `name`.
    void noteTemplate(const Template& tmpl, uint16_t name);
    // Whether a recipe's marker template is known (registering it from the marker plane's
    // list); warns once for the unknown.
    bool knownTemplate(uint16_t name, const std::string& text);
    bool hasTemplate(uint16_t name) const { return templates_.count(name) > 0; }

private:
    // Marks the planet's reports as the targets' own while it lives.
    class Applying;

    void restoreMarkers(DamageMarkers& plane, const std::vector<StrikeRecord::Marker>& kept);
    std::optional<uint16_t> templateOf(const GameObject& marker) const;

    const StrikeRecord& record_;
    Ref<MakeHole> hole_;
    Ref<CountryFinder> finder_;
    Ref<DamageMarkers> plane_;
    bool applying_ = false;

    // Marker templates by index to names, and by the name their instances carry.
    std::unordered_map<uint16_t, const Template*> templates_;
    // A handful (one per marker template), walked for every marker a checkpoint keeps.
    std::vector<std::pair<std::string, uint16_t>> templateOfObject_;
    mutable const std::string* lastMarkerName_ = nullptr;
    mutable uint16_t lastMarkerTemplate_ = 0;
    bool warnedUnknownTemplate_ = false;
};

}  // namespace orbiclast
