#include <gtest/gtest.h>

#include <chrono>

#include "platform/sdl/FrameLimiter.h"

namespace orbiclast {
namespace {

using namespace std::chrono_literals;
using Clock = FrameLimiter::Clock;

TEST(FrameLimiterTest, FramesFallDueOnAnExactGridThatDoesNotDrift) {
    struct Case {
        const char* name;
        int rate;
        int expectedRate;
    };
    for (const Case& c : {Case{"60 Hz", 60, 60}, Case{"144 Hz", 144, 144}, Case{"59 Hz", 59, 59},
                          Case{"unknown rate", 0, 60}}) {
        SCOPED_TRACE(c.name);
        FrameLimiter limiter(c.rate);
        EXPECT_EQ(limiter.rate(), c.expectedRate);
        const Clock::time_point start{10s};
        EXPECT_EQ(limiter.next(start), start) << "the first frame waits for nothing";
        // A caller that arrives just in time for every frame: ten seconds of frames end on
        // the second exactly, not a rounding error per frame later.
        Clock::time_point due = start;
        for (int k = 1; k <= 10 * c.expectedRate; ++k) due = limiter.next(due);
        EXPECT_EQ(due, start + 10s);
    }
}

TEST(FrameLimiterTest, ALittleLateKeepsTheGridAndALongStallStartsAnew) {
    FrameLimiter limiter(50);  // 20 ms
    const Clock::time_point start{1s};
    limiter.next(start);
    // Five ms late: the frame is due already and the next one stays on the grid.
    EXPECT_EQ(limiter.next(start + 25ms), start + 20ms);
    EXPECT_EQ(limiter.next(start + 26ms), start + 40ms);
    // Stalled for 200 ms: no burst of the missed frames, the schedule restarts.
    const Clock::time_point stalled = start + 240ms;
    EXPECT_EQ(limiter.next(stalled), stalled);
    EXPECT_EQ(limiter.next(stalled), stalled + 20ms);

    limiter.restart();
    EXPECT_EQ(limiter.next(start + 300ms), start + 300ms);
}

TEST(FrameLimiterTest, WaitingHoldsTheCallerToTheRate) {
    FrameLimiter limiter(200);  // 5 ms
    const auto t0 = Clock::now();
    for (int i = 0; i < 11; ++i) limiter.wait();  // the first returns at once
    EXPECT_GE(Clock::now() - t0, 50ms);
}

TEST(FrameLimiterTest, AVsyncIsKeptOnlyWhenFramesTakeARefreshPeriod) {
    struct Case {
        const char* name;
        std::chrono::nanoseconds startUp;
        std::chrono::nanoseconds frame;
        bool kept;
    };
    for (const Case& c : {Case{"frames held to 60 Hz", 16ms, 16'600us, true},
                          Case{"frames at 150 Hz", 7ms, 6'600us, false},
                          Case{"slow start-up, then fast frames", 400ms, 5ms, false},
                          Case{"fast start-up, then held frames", 1ms, 16'700us, true}}) {
        SCOPED_TRACE(c.name);
        VsyncWatch watch(60);
        int fed = 0;
        for (int i = 0; i < VsyncWatch::kSkippedFrames; ++i, ++fed) {
            EXPECT_FALSE(watch.observe(c.startUp));
        }
        while (!watch.observe(c.frame)) ++fed;
        EXPECT_EQ(fed + 1, VsyncWatch::kSkippedFrames + VsyncWatch::kWatchedFrames);
        EXPECT_TRUE(watch.decided());
        EXPECT_EQ(watch.kept(), c.kept);
        EXPECT_TRUE(watch.observe(1ms)) << "the verdict stands";
        EXPECT_EQ(watch.kept(), c.kept);
    }
}

}  // namespace
}  // namespace orbiclast
