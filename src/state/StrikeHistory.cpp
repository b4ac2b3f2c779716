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
        checkpoints_.back().position = position_;
        capture(checkpoints_.back());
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
    MakeHole* hole = hole_.get();
    if (hole) hole->beginBatch();
    for (const StrikeRecipe::Action& action : recipe.actions) {
        actionBegin(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) {
            Step step = s.step;
            step.name = intern(s.name);
            if (step.kind == StepKind::Marker && !templates_.count(step.name)) {
                const TemplateRef tmpl = DamageMarkers::templateNamed(s.name);
                if (!tmpl) {
                    if (!warnedUnknownTemplate_) {
                        Log::warning("strike recipe: no marker template '" + s.name +
                                     "'; such markers are left out");
                        warnedUnknownTemplate_ = true;
                    }
                    continue;
                }
                templates_[step.name] = tmpl.get();
                templateOfObject_.emplace(tmpl->name + "(Clone)", step.name);
            }
            record(step);
            replaying_ = true;
            apply(step);
            replaying_ = false;
        }
        actionEnd();
    }
    if (hole) hole->endBatch();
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
    templates_[s.name] = &tmpl;
    templateOfObject_.emplace(tmpl.name + "(Clone)", s.name);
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
        for (const Transform* child : plane->gameObject().transform().children()) {
            const GameObject& marker = child->gameObject();
            if (marker.isDestroyed()) continue;
            // Only markers made through the plane are known; nothing else makes them.
            if (const auto tmpl = templateOf(marker))
                into.markers.push_back({*tmpl, child->position()});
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
    const auto it = templateOfObject_.find(marker.name());
    if (it == templateOfObject_.end()) return std::nullopt;
    lastMarkerName_ = &it->first;
    lastMarkerTemplate_ = it->second;
    return it->second;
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
    for (const Marker& m : kept) {
        if (i < live.size()) {
            const auto tmpl = templateOf(*live[i]);
            if (tmpl && *tmpl == m.tmpl && live[i]->transform().position() == m.position) {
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
