#include "session/RecipePlayer.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <unordered_set>

#include "platform/Log.h"
#include "platform/Time.h"
#include "state/StrikeRecipe.h"
#include "state/StrikeRecord.h"
#include "session/StrikeTargets.h"

namespace orbiclast {

using StepKind = StrikeRecord::StepKind;

RecipePlayer::RecipePlayer(StrikeRecord& record, StrikeTargets& targets)
    : record_(record), targets_(targets) {}

RecipePlayer::~RecipePlayer() = default;

std::string RecipePlayer::canPlay(const StrikeRecipe& recipe) const {
    if (playing_) return "another recipe is still being played";
    // Names are kept as 16-bit indices for the whole session; more would not fit.
    std::unordered_set<std::string_view> fresh;
    size_t steps = 0;
    const auto note = [&](const std::string& name) {
        if (!record_.named(name)) fresh.insert(name);
    };
    for (const StrikeRecipe::Action& action : recipe.actions) {
        note(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) note(s.name);
        steps += action.steps.size();
    }
    const size_t names = record_.nameCount();
    if (names + fresh.size() > 0xffff) {
        return "it names " + std::to_string(fresh.size()) + " things this session has not seen, " +
               "more than the " + std::to_string(0xffff - names) + " it can still name";
    }
    if (steps > UINT32_MAX - record_.steps()) return "too many steps for one history";
    return {};
}

bool RecipePlayer::begin(std::shared_ptr<const StrikeRecipe> recipe, std::string* error) {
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
        record_.intern(action.tool);
        for (const StrikeRecipe::Step& s : action.steps) {
            p->names.push_back(record_.intern(s.name));
            if (s.step.kind != StepKind::Marker || targets_.knownTemplate(p->names.back(), s.name))
                any = true;
        }
        opened += any ? 1 : 0;
    }
    p->total = p->names.size();
    // Inside an open bracket the recipe joins the player's action; no plan then.
    p->planned = record_.depth() == 0;
    if (p->planned) p->plan = record_.plannedCheckpoints(opened);
    p->recipe = std::move(recipe);
    playing_ = std::move(p);
    return true;
}

bool RecipePlayer::playSome(size_t maxSteps, double maxSeconds) {
    if (!playing_) return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::min(maxSeconds, 1e6)));
    Playing& p = *playing_;
    const std::vector<StrikeRecipe::Action>& actions = p.recipe->actions;
    // Whatever leaves this slice (a fault included) leaves the mesh shown and the record
    // able to record again.
    struct Slice {
        RecipePlayer& player;
        ~Slice() {
            player.targets_.endBatch();
            if (std::uncaught_exceptions() > 0) player.stop();
        }
    } slice{*this};
    targets_.beginBatch();
    size_t made = 0;
    size_t markers = 0;
    while (p.action < actions.size()) {
        const StrikeRecipe::Action& action = actions[p.action];
        if (!p.open) {
            record_.actionBegin(action.tool);
            p.open = true;
        }
        for (; p.step < action.steps.size(); ++p.step) {
            // The clock is read once in a while: it costs more than a step.
            if (made >= maxSteps || (made % 64 == 63 && Clock::now() >= until)) return true;
            StrikeRecord::Step step = action.steps[p.step].step;
            // The frame draws what the slice made: markers are bounded apart from the clock.
            if (step.kind == StepKind::Marker && ++markers > kSliceMarkers) return true;
            step.name = p.names[p.made++];
            ++made;
            if (step.kind == StepKind::Marker && !targets_.hasTemplate(step.name)) continue;
            record_.record(step, Time::time());
            targets_.apply(step);
        }
        record_.actionEnd();
        p.open = false;
        p.step = 0;
        ++p.action;
    }
    Log::info("strike recipe played: " + std::to_string(p.total) + " steps");
    stop();
    return false;
}

bool RecipePlayer::skipsCheckpoint(size_t position) const {
    return playing_ && playing_->planned &&
           !std::binary_search(playing_->plan.begin(), playing_->plan.end(), position);
}

void RecipePlayer::stop() {
    if (!playing_) return;
    const bool open = playing_->open;
    playing_.reset();
    if (open) record_.actionEnd();
    // The plan holds unless playing changed the history behind it; then a hollow checkpoint
    // goes (the first never is), and seeks start from an earlier one.
    record_.dropHollow();
}

void RecipePlayer::abandon() {
    if (!playing_) return;
    Log::warning("strike recipe: stopped before its end, the planet was made afresh");
    // Its open bracket goes with it; a player's bracket it joined stays.
    if (playing_->open && record_.depth() > 0) record_.actionEnd();
    playing_.reset();
}

float RecipePlayer::progress() const {
    if (!playing_) return 1.0f;
    if (playing_->total == 0) return 0.0f;
    return static_cast<float>(playing_->made) / static_cast<float>(playing_->total);
}

}  // namespace orbiclast
