/*
 * Records what the tools do to the planet and moves back and forth through it. Tool calls arrive
 * through the observer methods, become a Step and go through `keep` into the record; `undo` and
 * `redo` are a `seek` by one, which makes recorded steps again through the targets. Those steps
 * must not be recorded twice, so the observer methods ignore calls while the targets are applying.
 * While a recipe plays, `update` does nothing else and seeks are refused.
 */
#include "session/StrikeHistory.h"

#include <algorithm>

#include "platform/Scene.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "state/StrikeRecipe.h"

namespace orbiclast {

StrikeHistory::StrikeHistory() {
    record_.takeCheckpoint = [this](StrikeRecord::Checkpoint& c) {
        // A checkpoint the recipe's plan will not keep is only marked hollow, which spares the
        // capture; the player's `stop` has the hollow ones dropped.
        if (player_.skipsCheckpoint(c.position)) {
            c.hollow = true;
        } else {
            targets_.capture(c, record_.capturedBefore(c.position));
        }
    };
}

StrikeHistory::~StrikeHistory() {
    if (StrikeObserver::active() == this) StrikeObserver::setActive(nullptr);
}

void StrikeHistory::start() {
    targets_.find(scene());
    StrikeObserver::setActive(this);
}

void StrikeHistory::onDestroy() {
    finishSaving();
    if (StrikeObserver::active() == this) StrikeObserver::setActive(nullptr);
}

void StrikeHistory::update() {
    if (player_.playing()) {
        player_.playSome(SIZE_MAX, sliceSeconds);
        return;
    }
    // In play the file is written behind the frame.
    if (saver_.due(record_, Time::deltaTime())) saver_.save(record_, true, false);
    input_.update(*this);
}

bool StrikeHistory::ours(const CraterDeformation& hole) const {
    return !targets_.applying() && targets_.isHole(hole);
}

void StrikeHistory::actionBegin(std::string_view tool) {
    if (targets_.applying()) return;
    record_.actionBegin(tool);
}

void StrikeHistory::actionEnd() {
    if (targets_.applying()) return;
    record_.actionEnd();
}

void StrikeHistory::keep(const Step& step) {
    record_.record(step, Time::time());
}

bool StrikeHistory::saveNow() {
    return saver_.save(record_, !player_.playing());
}

bool StrikeHistory::finishSaving() {
    // With nothing new to save, a write handed over in play may still be under way, so that one is
    // waited for instead.
    if (unsaved()) return saveNow();
    return saver_.finish();
}

std::string StrikeHistory::canPlay(const StrikeRecipe& recipe) const {
    return player_.canPlay(recipe);
}

bool StrikeHistory::play(const StrikeRecipe& recipe, std::string* error) {
    // Played to the end before returning: the recipe is only borrowed.
    const std::shared_ptr<const StrikeRecipe> borrowed(&recipe, [](const StrikeRecipe*) {});
    if (!beginPlay(borrowed, error)) return false;
    // A slice ends after kSliceMarkers markers whatever time it is allowed, so a recipe of 2,500
    // markers needs several turns.
    while (playSome(SIZE_MAX, 1e9)) {
    }
    return true;
}

bool StrikeHistory::beginPlay(std::shared_ptr<const StrikeRecipe> recipe, std::string* error) {
    if (!player_.begin(std::move(recipe), error)) return false;
    player_.playSome(SIZE_MAX, sliceSeconds);
    return true;
}

bool StrikeHistory::playSome(size_t maxSteps, double maxSeconds) {
    return player_.playSome(maxSteps, maxSeconds);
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
    keep(s);
}

void StrikeHistory::repair(const CraterDeformation& hole, int32_t triangle) {
    if (!ours(hole)) return;
    Step s;
    s.kind = StepKind::Repair;
    s.triangle = triangle;
    keep(s);
}

void StrikeHistory::meshReset(const CraterDeformation& hole) {
    if (!ours(hole)) return;
    clear();
}

void StrikeHistory::markerMade(const DamageMarkers& plane, const Template& tmpl,
                               const glm::vec3& position) {
    if (targets_.applying() || !targets_.isPlane(plane)) return;
    Step s;
    s.kind = StepKind::Marker;
    s.name = record_.intern(tmpl.name);
    s.vector = position;
    // Noted under the interned index because the step holds that index and not the template, which
    // is needed to make the marker again.
    targets_.noteTemplate(tmpl, s.name);
    keep(s);
}

void StrikeHistory::markersCleared(const DamageMarkers& plane, const glm::vec3& point, float radius,
                                   std::string_view excluding) {
    if (targets_.applying() || !targets_.isPlane(plane)) return;
    Step s;
    s.kind = StepKind::Clear;
    s.name = record_.intern(excluding);
    // A Clear step reuses the shared fields: `dmgScale` holds the radius and `name` what is
    // excluded.
    s.dmgScale = radius;
    s.vector = point;
    keep(s);
}

void StrikeHistory::countryHit(const CountryFinder& finder, glm::vec2 textureCoord) {
    if (targets_.applying() || !targets_.isFinder(finder)) return;
    Step s;
    s.kind = StepKind::Country;
    s.uv = textureCoord;
    keep(s);
}

void StrikeHistory::clear() {
    // The player goes first, since it may have to close its bracket in the record that is then
    // emptied.
    player_.abandon();
    record_.clear();
}

void StrikeHistory::replay(size_t fromAction, size_t toAction) {
    const size_t first = record_.firstStepOf(fromAction);
    const size_t last = record_.firstStepOf(toAction);
    // `toAction` is exclusive: with actions of 3, 2 and 4 steps, (1, 3) covers steps 3 to 8, six
    // in all.
    targets_.replay(first, last);
    lastReplayed_ += last - first;
}

void StrikeHistory::seek(size_t position) {
    if (player_.playing()) return;
    position = std::min(position, actions());
    lastReplayed_ = 0;
    // Steps still to come from an open stroke start a new action.
    record_.splitAction();
    if (position == record_.position()) return;
    // One action forward starts from the planet as it stands: going from 7 to 8 makes one action,
    // with no checkpoint put back.
    if (position == record_.position() + 1) {
        replay(record_.position(), position);
        record_.setPosition(position);
        return;
    }
    const StrikeRecord::Checkpoint* from = record_.checkpointFor(position);
    if (!from) return;
    // Going from 8 back to 6 with the checkpoint at 4, the planet returns to 4 and two actions are
    // made again.
    targets_.restore(*from);
    replay(from->position, position);
    record_.setPosition(position);
}

void StrikeHistory::seekFromStart(size_t position) {
    if (player_.playing()) return;
    position = std::min(position, actions());
    lastReplayed_ = 0;
    record_.splitAction();
    const StrikeRecord::Checkpoint* from = record_.firstCheckpoint();
    if (!from) return;
    targets_.restore(*from);
    replay(from->position, position);
    record_.setPosition(position);
}

bool StrikeHistory::undo() {
    // Playing is tested here too because `seek` would return without a word and this would report
    // success. `canUndo` also keeps the unsigned position() - 1 from wrapping at 0.
    if (!canUndo() || player_.playing()) return false;
    seek(position() - 1);
    return true;
}

bool StrikeHistory::redo() {
    if (!canRedo() || player_.playing()) return false;
    seek(position() + 1);
    return true;
}

}  // namespace orbiclast
