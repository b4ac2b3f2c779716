/*
 * Saves the struck planet's state into checkpoints, puts it back, and makes recorded steps on it
 * again. find() comes first: until it has filled the refs, work on the planet's parts is passed
 * over. Markers are tied to recorded names by two tables: templates_ leads from a name index to
 * the template to make, templateOfObject_ from a live marker's object name back to the index.
 * capture() reads the second, apply() the first, and restoreMarkers() both. restore(), apply() and
 * replay() hold applying_ up while they change the planet.
 */
#include "session/StrikeTargets.h"

#include "countries/CountryFinder.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/RaycastHit.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "state/GameInstance.h"

namespace orbiclast {

// Puts back the value it found instead of false, so that guards can nest. In replay() the outer
// guard goes from false to true, and the guard of each apply() finds true and leaves true, so the
// flag does not drop between two steps.
class StrikeTargets::Applying {
public:
    explicit Applying(StrikeTargets& targets) : flag_(targets.applying_), was_(flag_) {
        flag_ = true;
    }
    ~Applying() { flag_ = was_; }
    Applying(const Applying&) = delete;
    Applying& operator=(const Applying&) = delete;

private:
    bool& flag_;
    bool was_;
};

void StrikeTargets::find(Scene& scene) {
    // A tag that is not found leaves the refs from an earlier call as they were.
    if (GameObject* holeMaker = scene.findWithTag("hole_maker")) {
        hole_ = holeMaker->getComponent<MakeHole>();
        finder_ = holeMaker->getComponent<CountryFinder>();
    }
    if (GameObject* parent = scene.findWithTag("DamagePrefabParent")) {
        plane_ = DamageMarkers::of(*parent);
    }
}

bool StrikeTargets::isHole(const CraterDeformation& hole) const {
    // With the ref empty this is false for every argument, since a reference has no null address.
    return &hole == static_cast<const CraterDeformation*>(hole_.get());
}

bool StrikeTargets::isPlane(const DamageMarkers& plane) const {
    return &plane == plane_.get();
}

bool StrikeTargets::isFinder(const CountryFinder& finder) const {
    return &finder == finder_.get();
}

void StrikeTargets::beginBatch() {
    if (MakeHole* hole = hole_.get()) hole->beginBatch();
}

void StrikeTargets::endBatch() {
    if (MakeHole* hole = hole_.get()) hole->endBatch();
}

void StrikeTargets::noteTemplate(const Template& tmpl, uint16_t name) {
    // Only the address is kept, so the template has to outlive its use here.
    templates_[name] = &tmpl;
    const std::string object = tmpl.name + "(Clone)";
    // The first index noted for an object name stays. If one template comes under index 3 and
    // later under 7, both indexes can make the marker, but a live one is read back as 3.
    for (const auto& [known, index] : templateOfObject_) {
        if (known == object) return;
    }
    templateOfObject_.emplace_back(object, name);
    lastMarkerName_ = nullptr;  // the list may have moved
}

bool StrikeTargets::knownTemplate(uint16_t name, const std::string& text) {
    if (templates_.count(name)) return true;
    const TemplateRef tmpl = DamageMarkers::templateNamed(text);
    if (!tmpl) {
        // One warning serves for all unknown names. The failure itself is not remembered, so the
        // same name is looked up again on the next call.
        if (!warnedUnknownTemplate_) {
            Log::warning("strike recipe: no marker template '" + text +
                         "'; such markers are left out");
            warnedUnknownTemplate_ = true;
        }
        return false;
    }
    noteTemplate(*tmpl, name);
    return true;
}

void StrikeTargets::capture(StrikeRecord::Checkpoint& into,
                            const StrikeRecord::Checkpoint* earlier) const {
    if (const MakeHole* hole = hole_.get()) {
        into.vertices = {hole->workingVertices(), earlier ? &earlier->vertices : nullptr};
        into.colors = {hole->workingColors(), earlier ? &earlier->colors : nullptr};
    }
    if (const DamageMarkers* plane = plane_.get()) {
        SharedChunks<StrikeRecord::Marker>::Builder markers(earlier ? &earlier->markers : nullptr);
        const Transform& parent = plane->gameObject().transform();
        // What each child's position() computes, with the parent's matrix made once.
        const glm::mat4 toWorld = parent.localToWorldMatrix();
        for (const Transform* child : parent.children()) {
            const GameObject& marker = child->gameObject();
            if (marker.isDestroyed()) continue;
            // Only markers made through the plane are known; nothing else makes them.
            if (const auto tmpl = templateOf(marker)) {
                markers.push({*tmpl, glm::vec3(toWorld * glm::vec4(child->localPosition(), 1.0f))});
            }
        }
        into.markers = markers.finish();
    }
    for (const auto& country : GameInstance::getInstance().countries) {
        // Hits are matched to countries by position, so an empty slot still takes a 0: hits of 2,
        // none and 5 become {2, 0, 5}. The values are appended, so the checkpoint must come with
        // an empty list.
        into.hits.push_back(country ? country->hit : 0);
    }
}

void StrikeTargets::restore(const StrikeRecord::Checkpoint& from) {
    const Applying applying(*this);
    if (MakeHole* hole = hole_.get()) {
        hole->restoreWorking(from.vertices.toVector(), from.colors.toVector());
    }
    if (DamageMarkers* plane = plane_.get()) restoreMarkers(*plane, from.markers.toVector());
    if (CountryFinder* finder = finder_.get()) finder->restoreHits(from.hits);
}

std::optional<uint16_t> StrikeTargets::templateOf(const GameObject& marker) const {
    // Neighbours mostly share a template: try the last name first.
    if (lastMarkerName_ && *lastMarkerName_ == marker.name()) return lastMarkerTemplate_;
    for (const auto& [name, index] : templateOfObject_) {
        if (name != marker.name()) continue;
        // Points into templateOfObject_, which is why noteTemplate() clears it after adding an
        // entry.
        lastMarkerName_ = &name;
        lastMarkerTemplate_ = index;
        return index;
    }
    return std::nullopt;
}

void StrikeTargets::restoreMarkers(DamageMarkers& plane,
                                   const std::vector<StrikeRecord::Marker>& kept) {
    // Markers are only ever appended or destroyed, so the live ones are those of the
    // checkpoint that are left, in its order, followed by the ones made since. Walking both
    // lists once finds them; only the difference is destroyed or made again.
    std::vector<GameObject*> live;
    live.reserve(plane.size());
    for (Transform* child : plane.gameObject().transform().children()) {
        if (!child->gameObject().isDestroyed()) live.push_back(&child->gameObject());
    }
    struct Missing {
        size_t before;  // index into live of the marker it goes before
        const StrikeRecord::Marker* marker;
    };
    std::vector<Missing> missing;
    // Counts the live markers matched so far. With A, B, C kept and A, C, D live, A matches, B is
    // missing before live index 1, and C matches, which leaves i at 2. D is then destroyed and B
    // is made again in front of C.
    size_t i = 0;
    const glm::mat4 toWorld = plane.gameObject().transform().localToWorldMatrix();
    for (const StrikeRecord::Marker& m : kept) {
        if (i < live.size()) {
            const auto tmpl = templateOf(*live[i]);
            const glm::vec3 at(toWorld * glm::vec4(live[i]->transform().localPosition(), 1.0f));
            // Exact comparison of floats works because capture() computed the stored position by
            // the same expression; under an unmoved parent an untouched marker gives the same
            // value.
            if (tmpl && *tmpl == m.tmpl && at == m.position) {
                ++i;
                continue;
            }
        }
        missing.push_back({i, &m});
    }
    for (size_t k = i; k < live.size(); ++k) plane.gameObject().scene().destroy(live[k]);
    if (missing.empty()) return;
    for (const Missing& m : missing) {
        const auto it = templates_.find(static_cast<uint16_t>(m.marker->tmpl));
        if (it == templates_.end()) continue;
        GameObject* made = plane.create(*it->second, m.marker->position);
        if (made && m.before < i) {
            // A new marker with no matched marker after it stays where create() put it. For the
            // others the neighbour's index is read afresh, since each insertion before it shifts
            // it; two markers missing at the same place thus keep their order.
            made->transform().setSiblingIndex(live[m.before]->transform().siblingIndex());
        }
    }
    plane.reindex();
}

void StrikeTargets::apply(const StrikeRecord::Step& step) {
    const Applying applying(*this);
    RaycastHit hit;
    // A step stores only these two parts of the hit; the other fields keep their defaults.
    hit.triangleIndex = step.triangle;
    hit.textureCoord = step.uv;
    switch (step.kind) {
        case StrikeRecord::StepKind::Crater:
            if (MakeHole* hole = hole_.get()) {
                hole->reMeshFor(step.vector, hit, step.dmgScale, step.dt);
            }
            break;
        case StrikeRecord::StepKind::Repair:
            if (MakeHole* hole = hole_.get()) hole->fixMesh(hit);
            break;
        case StrikeRecord::StepKind::Marker:
            if (DamageMarkers* plane = plane_.get()) {
                const auto it = templates_.find(step.name);
                if (it != templates_.end()) plane->create(*it->second, step.vector);
            }
            break;
        case StrikeRecord::StepKind::Clear:
            if (DamageMarkers* plane = plane_.get()) {
                // A Clear step has no fields of its own: the vector and scale that a crater also
                // uses are passed here, and the name index is turned back into text.
                plane->destroyWithin(step.vector, step.dmgScale, record_.name(step.name));
            }
            break;
        case StrikeRecord::StepKind::Country:
            if (CountryFinder* finder = finder_.get()) finder->createDmg(hit);
            break;
    }
}

void StrikeTargets::replay(size_t first, size_t last) {
    // Without the batch each crater would write the mesh. The range is half open, so equal bounds
    // make no step, and last must not exceed the length of the step list. The inner scope ends the
    // guard before endBatch() runs.
    beginBatch();
    {
        const Applying applying(*this);
        const std::vector<StrikeRecord::Step>& steps = record_.stepList();
        for (size_t i = first; i < last; ++i) apply(steps[i]);
    }
    endBatch();
}

}  // namespace orbiclast
