/*
 * Exercises a queue whose jobs are added first, then started with a number of workers, and later
 * waited for by index. A job may run on a worker or on the thread that asks for it. The tests
 * count runs, compare thread ids and cancel a queue while one job is held open by flags.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "assets/JobQueue.h"

namespace orbiclast {
namespace {

using namespace std::chrono_literals;

TEST(JobQueue, EveryJobRunsOnceWhetherAWorkerOrAWaiterTakesIt) {
    // With 0 workers the waiting thread has to run all the jobs itself; with 4 it competes for
    // them.
    for (unsigned workers : {0u, 1u, 4u}) {
        SCOPED_TRACE(workers);
        constexpr int kJobs = 64;
        std::vector<std::atomic<int>> runs(kJobs);
        JobQueue queue;
        for (int j = 0; j < kJobs; ++j) queue.add([&runs, j] { runs[j].fetch_add(1); });
        queue.start(workers);
        // Asked for from the back while the workers go from the front.
        for (int j = kJobs - 1; j >= 0; --j) {
            EXPECT_TRUE(queue.runOrWait(static_cast<size_t>(j)));
            EXPECT_TRUE(queue.done(static_cast<size_t>(j)));
        }
        EXPECT_TRUE(queue.allDone());
        for (int j = 0; j < kJobs; ++j) EXPECT_EQ(runs[j].load(), 1) << j;
    }
}

TEST(JobQueue, AJobNoWorkerHasBegunRunsOnTheThreadThatNeedsIt) {
    std::thread::id ranOn;
    JobQueue queue;
    queue.add([&] { ranOn = std::this_thread::get_id(); });
    queue.start(0);
    // No worker exists, so the job must still be pending here.
    EXPECT_FALSE(queue.done(0));
    EXPECT_TRUE(queue.runOrWait(0));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(JobQueue, CancelDropsWhatIsPendingAndWaitsForWhatRuns) {
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    std::atomic<int> laterRuns{0};
    JobQueue queue;
    queue.add([&] {
        started = true;
        while (!release) std::this_thread::sleep_for(1ms);
        finished = true;
    });
    for (int i = 0; i < 8; ++i) queue.add([&] { laterRuns.fetch_add(1); });
    // The single worker is held in the first job, so the eight behind it are still pending at the
    // cancel.
    queue.start(1);
    while (!started) std::this_thread::sleep_for(1ms);
    // Cancel blocks until the running job ends, so another thread has to release it. The delay
    // gives cancel time to begin first.
    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        release = true;
    });
    queue.cancel();
    releaser.join();
    EXPECT_TRUE(finished);  // the running job was not cut short
    EXPECT_EQ(laterRuns.load(), 0);
    EXPECT_FALSE(queue.runOrWait(3));  // dropped, so nothing to wait for
    EXPECT_FALSE(queue.allDone());
}

}  // namespace
}  // namespace orbiclast
