#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orbiclast {

// Paces a window's frames at the display's refresh rate when the buffer swap does not wait
// for it (no vsync from the driver, or a vsync that is accepted and then not kept, as on a
// virtual X server), so the game does not burn a core drawing frames nobody sees.
//
// Frame k is due at start + k / rate, computed in integer nanoseconds from the start, so the
// schedule neither drifts nor collects rounding. A frame that ends more than one period late
// restarts the schedule from then: the frames missed are dropped, not run in a burst.
class FrameLimiter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kDefaultRate = 60;

    // `rateHz` <= 0 (unknown) paces at kDefaultRate.
    explicit FrameLimiter(int rateHz);

    int rate() const { return rate_; }
    Clock::duration period() const;

    // Blocks until the next frame is due (sleeping for the coarse part, then yielding for the
    // last millisecond) and books the one after it. The first call returns at once.
    void wait();
    // Forgets the schedule; the next `wait` returns at once and starts a new one.
    void restart() { started_ = false; }

    // The schedule alone: when the frame asked for at `now` is due (never later than the
    // booking allows; earlier than `now` when the caller is behind, within one period).
    Clock::time_point next(Clock::time_point now);

    // What the window loop reports for --dump-state.
    struct Status {
        bool active = false;
        int rateHz = 0;
        std::string reason = "no window";
    };
    static const Status& status();
    static void setStatus(Status status);

private:
    int rate_;
    bool started_ = false;
    Clock::time_point start_{};
    int64_t booked_ = 0;  // frames since start_
};

// Decides from a run of frames whether a vsync the driver accepted is kept: it is not when
// frames come faster than the refresh rate allows. The window loop starts a new watch after
// each verdict of "kept", since frames slowed by their own work prove nothing.
class VsyncWatch {
public:
    static constexpr int kSkippedFrames = 5;   // start-up frames, often slow or odd
    static constexpr int kWatchedFrames = 30;  // frame times looked at after those

    explicit VsyncWatch(int rateHz);
    // Feeds one frame's wall time; true once the verdict is in (see `kept`).
    bool observe(std::chrono::nanoseconds frameTime);
    bool decided() const { return decided_; }
    // False when the median watched frame took under 3/4 of a refresh period.
    bool kept() const { return kept_; }

private:
    std::chrono::nanoseconds period_;
    int seen_ = 0;
    std::vector<int64_t> times_;
    bool decided_ = false;
    bool kept_ = true;
};

}  // namespace orbiclast
