#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace orbiclast {

// Runs each of its jobs exactly once, on its worker threads in the order the jobs were added,
// or at once on a thread that needs one before a worker got to it.
//
// Jobs are added before start(). A job's effects (whatever it writes) are visible to a thread
// once done() returned true for it or runOrWait() returned. cancel() (and the destructor)
// drop the jobs no one has begun and wait for those running; it never interrupts a job.
class JobQueue {
public:
    using Job = std::function<void()>;
    // Called on a worker thread just before it runs `job`, e.g. to lower its priority.
    using OnClaim = std::function<void(size_t job)>;

    JobQueue() = default;
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    size_t add(Job job);
    size_t size() const { return jobs_.size(); }
    // Starts `workers` threads (0: none; runOrWait() then runs every job it is asked for).
    void start(unsigned workers, OnClaim onClaim = {});

    bool done(size_t job) const;
    bool allDone() const;
    // Runs `job` here when no thread has begun it, else waits until it ends. False when the
    // job was dropped by cancel().
    bool runOrWait(size_t job);
    void cancel();

private:
    enum State : int { Pending, Running, Done, Dropped };
    bool claim(size_t job);
    void finish(size_t job);
    void work(const OnClaim& onClaim);

    std::vector<Job> jobs_;
    std::unique_ptr<std::atomic<int>[]> states_;
    std::atomic<size_t> next_{0};
    std::atomic<size_t> finished_{0};
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::thread> threads_;
};

}  // namespace orbiclast
