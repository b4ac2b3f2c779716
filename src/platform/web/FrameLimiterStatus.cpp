// The page has no frame limiter of its own (the browser paces its animation frames), but the
// state dump reports the limiter's status as on the desktop.
#include "platform/sdl/FrameLimiter.h"

namespace orbiclast {
namespace {

FrameLimiter::Status& currentStatus() {
    static FrameLimiter::Status s{false, 0, "paced by the browser's animation frames"};
    return s;
}

}  // namespace

const FrameLimiter::Status& FrameLimiter::status() {
    return currentStatus();
}

void FrameLimiter::setStatus(Status status) {
    currentStatus() = std::move(status);
}

}  // namespace orbiclast
