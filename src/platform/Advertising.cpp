#include "platform/Advertising.h"

namespace orbiclast {

const char* completionStateName(AdsShowCompletionState state) {
    switch (state) {
        case AdsShowCompletionState::SKIPPED:
            return "SKIPPED";
        case AdsShowCompletionState::COMPLETED:
            return "COMPLETED";
        case AdsShowCompletionState::UNKNOWN:
            return "UNKNOWN";
    }
    return "UNKNOWN";
}

}  // namespace orbiclast
