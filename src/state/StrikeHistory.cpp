#include "state/StrikeHistory.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <glm/geometric.hpp>
#include <optional>
#include <unordered_set>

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
    if (playing_) {
        playSome(SIZE_MAX, sliceSeconds);
        return;
    }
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
        if (savedText_) savedText_->changedFrom(position_);
        while (!checkpoints_.empty() && checkpoints_.back().position > position_) {
            checkpoints_.pop_back();
        }
    }
    if (position_ % spacing_ == 0 &&
        (checkpoints_.empty() || checkpoints_.back().position < position_)) {
        checkpoints_.emplace_back();
        Checkpoint& c = checkpoints_.back();
        c.position = position_;
        if (!playing_ || !playing_->planned ||
            std::binary_search(playing_->plan.begin(), playing_->plan.end(), position_)) {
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
    // Half a recipe is not the history the file should keep.
    if (savePath.empty() || playing_) return false;
    unsaved_ = false;
    bool cut = false;
    if (!savedText_) savedText_ = std::make_shared<StrikeRecipeText>();
    const std::string text =
        savedText_->write(*this, savedPlanet(), GameInstance::getInstance().quality, &cut);
    if (cut && !warnedCut_) {
        Log::warning(
            "the strike history is longer than a saved history may be; Continue will "
            "bring back its first actions only");
        warnedCut_ = true;
    }
    std::string error;
    if (!Files::writeAtomically(savePath, text, &error)) {
        Log::warning("the strike history was not saved (" + error +
                     "); the planet will not be continued from here");
        return false;
    }
    return true;
}

std::string StrikeHistory::canPlay(const StrikeRecipe& recipe) const {
    if (playing_) return "another recipe is still being played";
    // Names are kept as 16-bit indices for the whole session; more would not fit.
    std::unordered_set<std::string_view> fresh;
    size_t steps = 0;
    const auto note = [&](const std::string& name) {
        if (!nameIndex_.count(name)) fresh.insert(name);
    };
    for (const StrikeRecipe::Action& action : recipe.actions) {
        note(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) note(s.name);
        steps += action.steps.size();
    }
    if (names_.size() + fresh.size() > 0xffff) {
        return "it names " + std::to_string(fresh.size()) + " things this session has not seen, " +
               "more than the " + std::to_string(0xffff - names_.size()) + " it can still name";
    }
    if (steps > UINT32_MAX - steps_.size()) return "too many steps for one history";
    return {};
}

bool StrikeHistory::play(const StrikeRecipe& recipe, std::string* error) {
    // Played to the end before returning: the recipe is only borrowed.
    const std::shared_ptr<const StrikeRecipe> borrowed(&recipe, [](const StrikeRecipe*) {});
    if (!beginPlay(borrowed, error)) return false;
    while (playSome(SIZE_MAX, 1e9)) {
    }
    return true;
}

bool StrikeHistory::beginPlay(std::shared_ptr<const StrikeRecipe> recipe, std::string* error) {
    if (const std::string why = recipe ? canPlay(*recipe) : "no recipe"; !why.empty()) {
        Log::warning("strike recipe refused: " + why);
        if (error) *error = why;
        return false;
    }
    auto p = std::make_unique<Playing>();
    // Names and templates first, so that the actions the recipe opens are known before it
    // plays: only the checkpoints still kept at its end are captured on the way.
    size_t opened = 0;
    for (const StrikeRecipe::Action& action : recipe->actions) {
        bool any = false;
        intern(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) {
            p->names.push_back(intern(s.name));
            if (s.step.kind != StepKind::Marker || knownTemplate(p->names.back(), s.name))
                any = true;
        }
        opened += any ? 1 : 0;
    }
    p->total = p->names.size();
    // Inside an open bracket the recipe joins the player's action; no plan then.
    p->planned = depth_ == 0;
    if (p->planned) p->plan = plannedCheckpoints(opened);
    p->recipe = std::move(recipe);
    playing_ = std::move(p);
    playSome(SIZE_MAX, sliceSeconds);
    return true;
}

bool StrikeHistory::playSome(size_t maxSteps, double maxSeconds) {
    if (!playing_) return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(maxSeconds, 1e6)));
    Playing& p = *playing_;
    const std::vector<StrikeRecipe::Action>& actions = p.recipe->actions;
    MakeHole* hole = hole_.get();
    // Whatever leaves this slice (a fault included) leaves the mesh shown and the history
    // able to record again.
    struct Slice {
        StrikeHistory& history;
        MakeHole* hole;
        ~Slice() {
            history.replaying_ = false;
            if (hole) hole->endBatch();
            if (std::uncaught_exceptions() > 0) history.stopPlaying();
        }
    } slice{*this, hole};
    if (hole) hole->beginBatch();
    size_t made = 0;
    size_t markers = 0;
    while (p.action < actions.size()) {
        const StrikeRecipe::Action& action = actions[p.action];
        if (!p.open) {
            actionBegin(action.tool);
            p.open = true;
        }
        for (; p.step < action.steps.size(); ++p.step) {
            // The clock is read once in a while: it costs more than a step.
            if (made >= maxSteps || (made % 64 == 63 && Clock::now() >= until)) return true;
            Step step = action.steps[p.step].step;
            // The frame draws what the slice made: markers are bounded apart from the clock.
            if (step.kind == StepKind::Marker && ++markers > sliceMarkers) return true;
            step.name = p.names[p.made++];
            ++made;
            if (step.kind == StepKind::Marker && !templates_.count(step.name)) continue;
            record(step);
            replaying_ = true;
            apply(step);
            replaying_ = false;
        }
        actionEnd();
        p.open = false;
        p.step = 0;
        ++p.action;
    }
    Log::info("strike recipe played: " + std::to_string(p.total) + " steps");
    stopPlaying();
    return false;
}

void StrikeHistory::stopPlaying() {
    if (!playing_) return;
    const bool open = playing_->open;
    playing_.reset();
    if (open) actionEnd();
    // The plan holds unless playing changed the history behind it; then a hollow checkpoint
    // goes (the first never is), and seeks start from an earlier one.
    std::erase_if(checkpoints_, [](const Checkpoint& c) { return c.hollow; });
}

float StrikeHistory::loadProgress() const {
    if (!playing_) return 1.0f;
    if (playing_->total == 0) return 0.0f;
    return static_cast<float>(playing_->made) / static_cast<float>(playing_->total);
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
    if (playing_) {
        Log::warning("strike recipe: stopped before its end, the planet was made afresh");
        // Its open bracket goes with it; a player's bracket it joined stays.
        if (playing_->open && depth_ > 0) --depth_;
        playing_.reset();
    }
    unsaved_ = unsaved_ || !actions_.empty();
    steps_.clear();
    actions_.clear();
    if (savedText_) savedText_->changedFrom(0);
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
    if (playing_) return;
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
    if (playing_) return;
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
    if (!canUndo() || playing_) return false;
    seek(position_ - 1);
    return true;
}

bool StrikeHistory::redo() {
    if (!canRedo() || playing_) return false;
    seek(position_ + 1);
    return true;
}

}  // namespace orbiclast
