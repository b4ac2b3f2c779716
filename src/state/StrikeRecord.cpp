#include "state/StrikeRecord.h"

#include <algorithm>

#include "platform/Assert.h"

namespace orbiclast {

StrikeRecord::StrikeRecord() {
    intern("");
}

uint16_t StrikeRecord::intern(std::string_view text) {
    const std::string key(text);
    if (auto it = nameIndex_.find(key); it != nameIndex_.end()) return it->second;
    ORB_ASSERT(names_.size() < 0xffff, "StrikeHistory: too many distinct names");
    const auto index = static_cast<uint16_t>(names_.size());
    names_.push_back(key);
    nameIndex_.emplace(key, index);
    return index;
}

bool StrikeRecord::named(std::string_view text) const {
    return nameIndex_.count(std::string(text)) > 0;
}

void StrikeRecord::actionBegin(std::string_view tool) {
    if (depth_++ == 0) {
        inAction_ = false;
        pendingTool_ = intern(tool);
    }
}

void StrikeRecord::actionEnd() {
    if (depth_ == 0) return;
    if (--depth_ == 0) inAction_ = false;
}

void StrikeRecord::beforeStep(float time) {
    if (depth_ > 0 && inAction_) return;
    if (position_ < actions_.size()) {
        // Recording after an undo: what could have been redone is gone.
        steps_.resize(actions_[position_].firstStep);
        actions_.resize(position_);
        changedFrom_ = std::min(changedFrom_, position_);
        while (!checkpoints_.empty() && checkpoints_.back().position > position_) {
            checkpoints_.pop_back();
        }
    }
    if (position_ % spacing_ == 0 &&
        (checkpoints_.empty() || checkpoints_.back().position < position_)) {
        checkpoints_.emplace_back();
        Checkpoint& c = checkpoints_.back();
        c.position = position_;
        if (takeCheckpoint) takeCheckpoint(c);
        if (checkpoints_.size() > kMaxCheckpoints) thin();
    }
    Action action;
    action.firstStep = static_cast<uint32_t>(steps_.size());
    action.tool = depth_ > 0 ? pendingTool_ : 0;
    action.time = time;
    actions_.push_back(action);
    ++position_;
    inAction_ = depth_ > 0;
}

void StrikeRecord::record(const Step& step, float time) {
    beforeStep(time);
    steps_.push_back(step);
    ++changes_;
}

void StrikeRecord::clear() {
    if (!actions_.empty()) ++changes_;
    steps_.clear();
    actions_.clear();
    changedFrom_ = 0;
    checkpoints_.clear();
    position_ = 0;
    spacing_ = kFirstSpacing;
    inAction_ = false;
}

void StrikeRecord::setPosition(size_t position) {
    if (position != position_) ++changes_;
    position_ = position;
}

size_t StrikeRecord::takeChangedFrom() {
    const size_t from = changedFrom_;
    changedFrom_ = SIZE_MAX;
    return from;
}

size_t StrikeRecord::firstStepOf(size_t k) const {
    return k < actions_.size() ? actions_[k].firstStep : steps_.size();
}

float StrikeRecord::gapBefore(size_t k) const {
    if (k == 0 || k >= actions_.size()) return 0.0f;
    return std::max(actions_[k].time - actions_[k - 1].time, 0.0f);
}

void StrikeRecord::thin() {
    spacing_ *= 2;
    // The first checkpoint (the history's start) always stays.
    checkpoints_.erase(
        std::remove_if(checkpoints_.begin() + 1, checkpoints_.end(),
                       [this](const Checkpoint& c) { return c.position % spacing_ != 0; }),
        checkpoints_.end());
}

std::vector<size_t> StrikeRecord::plannedCheckpoints(size_t count) const {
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

const StrikeRecord::Checkpoint* StrikeRecord::checkpointFor(size_t position) const {
    if (checkpoints_.empty()) return nullptr;
    auto it = std::upper_bound(checkpoints_.begin(), checkpoints_.end(), position,
                               [](size_t p, const Checkpoint& c) { return p < c.position; });
    ORB_ASSERT(it != checkpoints_.begin(), "StrikeHistory: no checkpoint at the start");
    return &*(it - 1);
}

const StrikeRecord::Checkpoint* StrikeRecord::firstCheckpoint() const {
    return checkpoints_.empty() ? nullptr : &checkpoints_.front();
}

const StrikeRecord::Checkpoint* StrikeRecord::capturedBefore(size_t position) const {
    for (auto it = checkpoints_.rbegin(); it != checkpoints_.rend(); ++it) {
        if (it->position < position && !it->hollow) return &*it;
    }
    return nullptr;
}

void StrikeRecord::dropHollow() {
    std::erase_if(checkpoints_, [](const Checkpoint& c) { return c.hollow; });
}

}  // namespace orbiclast
