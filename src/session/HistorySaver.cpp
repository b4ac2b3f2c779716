/*
 * Decides when the strike record needs writing and hands its text to a background writer. Each
 * frame `due` logs old failures and compares the record's change count with the one last saved;
 * `save` notes that count, makes the text and passes it on. Waiting, in the destructor too, goes
 * through `finish`.
 */
#include "session/HistorySaver.h"

#include <vector>

#include "platform/Log.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "state/StrikeRecipe.h"
#include "state/StrikeRecord.h"

namespace orbiclast {

HistorySaver::HistorySaver(std::string path) : path_(std::move(path)) {}

HistorySaver::~HistorySaver() {
    finish();
}

bool HistorySaver::due(const StrikeRecord& record, float dt) {
    report();
    sinceSave_ += dt;
    return unsaved(record) && record.depth() == 0 && sinceSave_ >= kSaveSeconds;
}

bool HistorySaver::unsaved(const StrikeRecord& record) const {
    return record.changes() != savedChanges_;
}

int HistorySaver::planet() {
    const auto& planet = GameInstance::getInstance().selectedPlanet;
    return planet ? planet->index : 0;
}

bool HistorySaver::report() {
    const std::vector<std::string> failures = writer_.takeFailures();
    for (const std::string& error : failures) {
        Log::warning("the strike history was not saved (" + error +
                     "); the planet will not be continued from here");
    }
    return failures.empty();
}

bool HistorySaver::finish() {
    // The result comes from the wait; `report` runs after it so that a failure of the write just
    // waited for is logged too.
    const bool ok = writer_.wait();
    report();
    return ok;
}

bool HistorySaver::save(StrikeRecord& record, bool whole, bool wait) {
    // The clock restarts even when nothing can be written, so with no path `due` asks again only
    // after another kSaveSeconds.
    sinceSave_ = 0.0f;
    if (path_.empty() || !whole) return false;
    savedChanges_ = record.changes();
    bool cut = false;
    if (!text_) text_ = std::make_unique<StrikeRecipeText>();
    text_->changedFrom(record.takeChangedFrom());
    std::string text = text_->write(record, planet(), GameInstance::getInstance().quality, &cut);
    if (cut && !warnedCut_) {
        Log::warning(
            "the strike history is longer than a saved history may be; Continue will "
            "bring back its first actions only");
        warnedCut_ = true;
    }
    writer_.write(path_, std::move(text));
    return !wait || finish();
}

}  // namespace orbiclast
