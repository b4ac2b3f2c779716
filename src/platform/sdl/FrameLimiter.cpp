#include "platform/sdl/FrameLimiter.h"

#include <SDL.h>

#include <algorithm>
#include <thread>

namespace orbiclast {
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;

FrameLimiter::Status& currentStatus() {
    static FrameLimiter::Status s;
    return s;
}

}  // namespace

FrameLimiter::FrameLimiter(int rateHz) : rate_(rateHz > 0 ? rateHz : kDefaultRate) {}

FrameLimiter::Clock::duration FrameLimiter::period() const {
    return std::chrono::nanoseconds(kNanosPerSecond / rate_);
}

FrameLimiter::Clock::time_point FrameLimiter::next(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        start_ = now;
        booked_ = 0;
        return now;
    }
    ++booked_;
    const auto due = start_ + std::chrono::nanoseconds(booked_ * kNanosPerSecond / rate_);
    if (now - due > period()) {
        start_ = now;
        booked_ = 0;
        return now;
    }
    return due;
}

void FrameLimiter::wait() {
    using namespace std::chrono;
    const Clock::time_point due = next(Clock::now());
    // SDL_Delay may oversleep by a scheduler tick: it sleeps to a millisecond before the
    // deadline, and the rest is spent yielding.
    for (;;) {
        const auto left = due - Clock::now();
        if (left <= Clock::duration::zero()) return;
        const auto ms = duration_cast<milliseconds>(left).count();
        if (ms >= 2) {
            SDL_Delay(static_cast<Uint32>(ms - 1));
        } else {
            std::this_thread::yield();
        }
    }
}

const FrameLimiter::Status& FrameLimiter::status() {
    return currentStatus();
}

void FrameLimiter::setStatus(Status status) {
    currentStatus() = std::move(status);
}

VsyncWatch::VsyncWatch(int rateHz)
    : period_(kNanosPerSecond / (rateHz > 0 ? rateHz : FrameLimiter::kDefaultRate)) {}

bool VsyncWatch::observe(std::chrono::nanoseconds frameTime) {
    if (decided_) return true;
    if (++seen_ <= kSkippedFrames) return false;
    times_.push_back(frameTime.count());
    if (static_cast<int>(times_.size()) < kWatchedFrames) return false;
    const auto mid = times_.begin() + static_cast<std::ptrdiff_t>(times_.size() / 2);
    std::nth_element(times_.begin(), mid, times_.end());
    kept_ = *mid * 4 >= period_.count() * 3;
    decided_ = true;
    times_.clear();
    times_.shrink_to_fit();
    return true;
}

}  // namespace orbiclast
