#include "state/StrikeHistory.h"

#include <algorithm>
#include <glm/geometric.hpp>
#include <optional>

#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/RaycastHit.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "state/StrikeRecipe.h"
#include "tools/DamageMarkers.h"

namespace orbiclast {
namespace {

// A modifier pressed and let go within the frame (a replayed chord) still counts.
bool held(Key key) {
    return Input::getKey(key) || Input::getKeyDown(key);
}

}  // namespace

StrikeHistory::StrikeHistory() {
    intern("");
}

StrikeHistory::~StrikeHistory() {
    if (StrikeObserver::active() == this) StrikeObserver::setActive(nullptr);
}

void StrikeHistory::start() {
    findTargets();
    StrikeObserver::setActive(this);
}

void StrikeHistory::onDestroy() {
    if (unsaved_) saveNow();
    if (StrikeObserver::active() == this) StrikeObserver::setActive(nullptr);
}

void StrikeHistory::findTargets() {
    if (GameObject* holeMaker = scene().findWithTag("hole_maker")) {
        hole_ = holeMaker->getComponent<MakeHole>();
        finder_ = holeMaker->getComponent<CountryFinder>();
    }
    if (GameObject* parent = scene().findWithTag("DamagePrefabParent")) {
        plane_ = DamageMarkers::of(*parent);
    }
}

bool TwoFingerTap::feed(const std::vector<Touch>& touches, float dt) {
    if (active_) elapsed_ += dt;
    if (!active_) seen_ = 0;  // fingers of an ended gesture are strangers to the next
    int down = 0;
    for (const Touch& t : touches) {
        auto* finger = std::find_if(fingers_.begin(), fingers_.begin() + seen_,
                                    [&t](const auto& f) { return f.first == t.fingerId; });
        if (finger == fingers_.begin() + seen_) {
            // A finger new to the gesture (one that began and lifted in this frame included).
            if (!active_) {
                active_ = true;
                spoiled_ = false;
                elapsed_ = 0.0f;
            }
            if (seen_ == 2) {
                spoiled_ = true;
                continue;
            }
            *finger = {t.fingerId, t.position};
            ++seen_;
        }
        if (glm::length(t.position - finger->second) > kTravel) spoiled_ = true;
        if (t.phase == TouchPhase::Canceled) spoiled_ = true;
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) ++down;
    }
    if (elapsed_ > kSeconds) spoiled_ = true;
    if (!active_ || down > 0) return false;
    active_ = false;
    return !spoiled_ && seen_ == 2;
}

void StrikeHistory::update() {
    sinceSave_ += Time::deltaTime();
    if (unsaved_ && depth_ == 0 && sinceSave_ >= kSaveSeconds) saveNow();
    std::vector<Touch> touches;
    for (int i = 0; i < Input::touchCount(); ++i) touches.push_back(Input::getTouch(i));
    if (!tap_.active()) positionAtTouch_ = position_;
    if (tap_.feed(touches, Time::unscaledDeltaTime()) && positionAtTouch_ > 0) {
        // The first finger may have struck before the second came: that goes too.
        seek(positionAtTouch_ - 1);
    }
    if (!held(Key::Ctrl)) return;
    if (Input::getKeyDown(Key::Z)) {
        if (held(Key::Shift)) {
            redo();
        } else {
            undo();
        }
    } else if (Input::getKeyDown(Key::Y)) {
        redo();
    }
}

bool StrikeHistory::ours(const CraterDeformation& hole) const {
    return !replaying_ && &hole == static_cast<const CraterDeformation*>(hole_.get());
}

uint16_t StrikeHistory::intern(std::string_view text) {
    const std::string key(text);
    if (auto it = nameIndex_.find(key); it != nameIndex_.end()) return it->second;
    ORB_ASSERT(names_.size() < 0xffff, "StrikeHistory: too many distinct names");
    const auto index = static_cast<uint16_t>(names_.size());
    names_.push_back(key);
    nameIndex_.emplace(key, index);
    return index;
}

void StrikeHistory::actionBegin(std::string_view tool) {
    if (replaying_) return;
    if (depth_++ == 0) {
        inAction_ = false;
        pendingTool_ = intern(tool);
    }
}

void StrikeHistory::actionEnd() {
    if (replaying_ || depth_ == 0) return;
    if (--depth_ == 0) inAction_ = false;
}

void StrikeHistory::beforeStep() {
    if (depth_ > 0 && inAction_) return;
    if (position_ < actions_.size()) {
        // Recording after an undo: what could have been redone is gone.
        steps_.resize(actions_[position_].firstStep);
        actions_.resize(position_);
        while (!checkpoints_.empty() && checkpoints_.back().position > position_) {
            checkpoints_.pop_back();
        }
    }
    if (position_ % spacing_ == 0 &&
        (checkpoints_.empty() || checkpoints_.back().position < position_)) {
        checkpoints_.emplace_back();
        Checkpoint& c = checkpoints_.back();
        c.position = position_;
        if (!planned_ || std::binary_search(planned_->begin(), planned_->end(), position_)) {
            capture(c);
        } else {
            c.hollow = true;
        }
        if (checkpoints_.size() > kMaxCheckpoints) thin();
    }
    Action action;
    action.firstStep = static_cast<uint32_t>(steps_.size());
    action.tool = depth_ > 0 ? pendingTool_ : 0;
    action.time = Time::time();
    actions_.push_back(action);
    ++position_;
    inAction_ = depth_ > 0;
}

float StrikeHistory::gapBefore(size_t k) const {
    if (k == 0 || k >= actions_.size()) return 0.0f;
    return std::max(actions_[k].time - actions_[k - 1].time, 0.0f);
}

void StrikeHistory::thin() {
    spacing_ *= 2;
    // The first checkpoint (the history's start) always stays.
    checkpoints_.erase(
        std::remove_if(checkpoints_.begin() + 1, checkpoints_.end(),
                       [this](const Checkpoint& c) { return c.position % spacing_ != 0; }),
        checkpoints_.end());
}

std::vector<size_t> StrikeHistory::plannedCheckpoints(size_t count) const {
    // beforeStep and thin on positions alone.
    std::vector<size_t> kept;
    for (const Checkpoint& c : checkpoints_) {
        if (c.position <= position_) kept.push_back(c.position);
    }
    size_t spacing = spacing_;
    for (size_t p = position_; p < position_ + count; ++p) {
        if (p % spacing != 0 || (!kept.empty() && kept.back() >= p)) continue;
        kept.push_back(p);
        if (kept.size() <= kMaxCheckpoints) continue;
        spacing *= 2;
        kept.erase(std::remove_if(kept.begin() + 1, kept.end(),
                                  [spacing](size_t q) { return q % spacing != 0; }),
                   kept.end());
    }
    return kept;
}

void StrikeHistory::noteTemplate(const Template& tmpl, uint16_t name) {
    templates_[name] = &tmpl;
    const std::string object = tmpl.name + "(Clone)";
    for (const auto& [known, index] : templateOfObject_) {
        if (known == object) return;
    }
    templateOfObject_.emplace_back(object, name);
    lastMarkerName_ = nullptr;  // the list may have moved
}

bool StrikeHistory::knownTemplate(uint16_t name, const std::string& text) {
    if (templates_.count(name)) return true;
    const TemplateRef tmpl = DamageMarkers::templateNamed(text);
    if (!tmpl) {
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

void StrikeHistory::record(const Step& step) {
    beforeStep();
    steps_.push_back(step);
    unsaved_ = true;
}

int StrikeHistory::savedPlanet() const {
    const auto& planet = GameInstance::getInstance().selectedPlanet;
    return planet ? planet->index : 0;
}

bool StrikeHistory::saveNow() {
    sinceSave_ = 0.0f;
    if (savePath.empty()) return false;
    unsaved_ = false;
    const std::string text =
        StrikeRecipe::of(*this, savedPlanet(), GameInstance::getInstance().quality).write();
    std::string error;
    if (!Files::writeAtomically(savePath, text, &error)) {
        Log::warning("the strike history was not saved (" + error +
                     "); the planet will not be continued from here");
        return false;
    }
    return true;
}

void StrikeHistory::play(const StrikeRecipe& recipe) {
    // Names and templates first, so that the actions the recipe opens are known before it
    // plays: only the checkpoints still kept at its end are captured on the way.
    std::vector<uint16_t> names;
    size_t opened = 0;
    for (const StrikeRecipe::Action& action : recipe.actions) {
        bool any = false;
        for (const StrikeRecipe::Step& s : action.steps) {
            names.push_back(intern(s.name));
            if (s.step.kind != StepKind::Marker || knownTemplate(names.back(), s.name)) any = true;
        }
        opened += any ? 1 : 0;
    }
    // Inside an open bracket the recipe joins the player's action; no plan then.
    const std::vector<size_t> plan = plannedCheckpoints(opened);
    planned_ = depth_ == 0 ? &plan : nullptr;
    MakeHole* hole = hole_.get();
    if (hole) hole->beginBatch();
    size_t n = 0;
    for (const StrikeRecipe::Action& action : recipe.actions) {
        actionBegin(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) {
            Step step = s.step;
            step.name = names[n++];
            if (step.kind == StepKind::Marker && !templates_.count(step.name)) continue;
            record(step);
            replaying_ = true;
            apply(step);
            replaying_ = false;
        }
        actionEnd();
    }
    if (hole) hole->endBatch();
    planned_ = nullptr;
    // The plan holds unless playing changed the history behind it; then a hollow checkpoint
    // goes (the first never is), and seeks start from an earlier one.
    std::erase_if(checkpoints_, [](const Checkpoint& c) { return c.hollow; });
}

void StrikeHistory::crater(const CraterDeformation& hole, const glm::vec3& direction,
                           int32_t triangle, float dmgScale, float dt) {
    if (!ours(hole)) return;
    Step s;
    s.kind = StepKind::Crater;
    s.triangle = triangle;
    s.dmgScale = dmgScale;
    s.dt = dt;
    s.vector = direction;
    record(s);
}

void StrikeHistory::repair(const CraterDeformation& hole, int32_t triangle) {
    if (!ours(hole)) return;
    Step s;
    s.kind = StepKind::Repair;
    s.triangle = triangle;
    record(s);
}

void StrikeHistory::meshReset(const CraterDeformation& hole) {
    if (!ours(hole)) return;
    clear();
}

void StrikeHistory::markerMade(const DamageMarkers& plane, const Template& tmpl,
                               const glm::vec3& position) {
    if (replaying_ || &plane != plane_.get()) return;
    Step s;
    s.kind = StepKind::Marker;
    s.name = intern(tmpl.name);
    s.vector = position;
    noteTemplate(tmpl, s.name);
    record(s);
}

void StrikeHistory::markersCleared(const DamageMarkers& plane, const glm::vec3& point, float radius,
                                   std::string_view excluding) {
    if (replaying_ || &plane != plane_.get()) return;
    Step s;
    s.kind = StepKind::Clear;
    s.name = intern(excluding);
    s.dmgScale = radius;
    s.vector = point;
    record(s);
}

void StrikeHistory::countryHit(const CountryFinder& finder, glm::vec2 textureCoord) {
    if (replaying_ || &finder != finder_.get()) return;
    Step s;
    s.kind = StepKind::Country;
    s.uv = textureCoord;
    record(s);
}

void StrikeHistory::clear() {
    unsaved_ = unsaved_ || !actions_.empty();
    steps_.clear();
    actions_.clear();
    checkpoints_.clear();
    position_ = 0;
    spacing_ = kFirstSpacing;
    inAction_ = false;
}

void StrikeHistory::capture(Checkpoint& into) const {
    if (const MakeHole* hole = hole_.get()) {
        into.vertices = hole->workingVertices();
        into.colors = hole->workingColors();
    }
    if (const DamageMarkers* plane = plane_.get()) {
        into.markers.reserve(plane->size());
        const Transform& parent = plane->gameObject().transform();
        // What each child's position() computes, with the parent's matrix made once.
        const glm::mat4 toWorld = parent.localToWorldMatrix();
        for (const Transform* child : parent.children()) {
            const GameObject& marker = child->gameObject();
            if (marker.isDestroyed()) continue;
            // Only markers made through the plane are known; nothing else makes them.
            if (const auto tmpl = templateOf(marker)) {
                into.markers.push_back(
                    {*tmpl, glm::vec3(toWorld * glm::vec4(child->localPosition(), 1.0f))});
            }
        }
    }
    for (const auto& country : GameInstance::getInstance().countries) {
        into.hits.push_back(country ? country->hit : 0);
    }
}

void StrikeHistory::restore(const Checkpoint& from) {
    if (MakeHole* hole = hole_.get()) hole->restoreWorking(from.vertices, from.colors);
    if (DamageMarkers* plane = plane_.get()) restoreMarkers(*plane, from.markers);
    if (CountryFinder* finder = finder_.get()) finder->restoreHits(from.hits);
}

std::optional<uint16_t> StrikeHistory::templateOf(const GameObject& marker) const {
    // Neighbours mostly share a template: try the last name first.
    if (lastMarkerName_ && *lastMarkerName_ == marker.name()) return lastMarkerTemplate_;
    for (const auto& [name, index] : templateOfObject_) {
        if (name != marker.name()) continue;
        lastMarkerName_ = &name;
        lastMarkerTemplate_ = index;
        return index;
    }
    return std::nullopt;
}

void StrikeHistory::restoreMarkers(DamageMarkers& plane, const std::vector<Marker>& kept) {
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
        const Marker* marker;
    };
    std::vector<Missing> missing;
    size_t i = 0;
    const glm::mat4 toWorld = plane.gameObject().transform().localToWorldMatrix();
    for (const Marker& m : kept) {
        if (i < live.size()) {
            const auto tmpl = templateOf(*live[i]);
            const glm::vec3 at(toWorld * glm::vec4(live[i]->transform().localPosition(), 1.0f));
            if (tmpl && *tmpl == m.tmpl && at == m.position) {
                ++i;
                continue;
            }
        }
        missing.push_back({i, &m});
    }
    for (size_t k = i; k < live.size(); ++k) scene().destroy(live[k]);
    if (missing.empty()) return;
    for (const Missing& m : missing) {
        const auto it = templates_.find(m.marker->tmpl);
        if (it == templates_.end()) continue;
        GameObject* made = plane.create(*it->second, m.marker->position);
        if (made && m.before < i) {
            made->transform().setSiblingIndex(live[m.before]->transform().siblingIndex());
        }
    }
    plane.reindex();
}

void StrikeHistory::apply(const Step& step) {
    RaycastHit hit;
    hit.triangleIndex = step.triangle;
    hit.textureCoord = step.uv;
    switch (step.kind) {
        case StepKind::Crater:
            if (MakeHole* hole = hole_.get()) {
                hole->reMeshFor(step.vector, hit, step.dmgScale, step.dt);
            }
            break;
        case StepKind::Repair:
            if (MakeHole* hole = hole_.get()) hole->fixMesh(hit);
            break;
        case StepKind::Marker:
            if (DamageMarkers* plane = plane_.get()) {
                const auto it = templates_.find(step.name);
                if (it != templates_.end()) plane->create(*it->second, step.vector);
            }
            break;
        case StepKind::Clear:
            if (DamageMarkers* plane = plane_.get()) {
                plane->destroyWithin(step.vector, step.dmgScale, names_[step.name]);
            }
            break;
        case StepKind::Country:
            if (CountryFinder* finder = finder_.get()) finder->createDmg(hit);
            break;
    }
}

void StrikeHistory::replay(size_t fromAction, size_t toAction) {
    const size_t first =
        fromAction < actions_.size() ? actions_[fromAction].firstStep : steps_.size();
    const size_t last = toAction < actions_.size() ? actions_[toAction].firstStep : steps_.size();
    MakeHole* hole = hole_.get();
    if (hole) hole->beginBatch();
    replaying_ = true;
    for (size_t i = first; i < last; ++i) apply(steps_[i]);
    replaying_ = false;
    if (hole) hole->endBatch();
    lastReplayed_ += last - first;
}

void StrikeHistory::seek(size_t position) {
    position = std::min(position, actions_.size());
    lastReplayed_ = 0;
    // Steps still to come from an open stroke start a new action.
    inAction_ = false;
    if (position == position_) return;
    if (position == position_ + 1) {
        replay(position_, position);
        position_ = position;
        return;
    }
    if (checkpoints_.empty()) return;
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), position,
                               [](size_t p, const Checkpoint& c) { return p < c.position; });
    ORB_ASSERT(it != checkpoints_.begin(), "StrikeHistory: no checkpoint at the start");
    const Checkpoint& from = *(it - 1);
    replaying_ = true;
    restore(from);
    replaying_ = false;
    replay(from.position, position);
    position_ = position;
}

void StrikeHistory::seekFromStart(size_t position) {
    position = std::min(position, actions_.size());
    lastReplayed_ = 0;
    inAction_ = false;
    if (checkpoints_.empty()) return;
    replaying_ = true;
    restore(checkpoints_.front());
    replaying_ = false;
    replay(checkpoints_.front().position, position);
    position_ = position;
}

bool StrikeHistory::undo() {
    if (!canUndo()) return false;
    seek(position_ - 1);
    return true;
}

bool StrikeHistory::redo() {
    if (!canRedo()) return false;
    seek(position_ + 1);
    return true;
}

}  // namespace orbiclast
