/*
 * Lets worker threads and any thread in need of a result share one fixed list of jobs. Each job
 * has an atomic state, and whoever moves it from Pending to Running in claim() runs it, so
 * workers, runOrWait() and cancel() can compete for a job without running it twice.
 */
#include "assets/JobQueue.h"

#include "platform/Assert.h"

namespace orbiclast {

JobQueue::~JobQueue() {
    cancel();
}

size_t JobQueue::add(Job job) {
    ORB_ASSERT(!states_, "jobs are added before the queue starts");
    jobs_.push_back(std::move(job));
    return jobs_.size() - 1;
}

void JobQueue::start(unsigned workers, OnClaim onClaim) {
    ORB_ASSERT(!states_, "a queue starts once");
    states_ = std::make_unique<std::atomic<int>[]>(jobs_.size());
    for (size_t i = 0; i < jobs_.size(); ++i) states_[i].store(Pending, std::memory_order_relaxed);
    for (unsigned i = 0; i < workers; ++i)
        threads_.emplace_back([this, onClaim] { work(onClaim); });
}

bool JobQueue::claim(size_t job) {
    int expected = Pending;
    return states_[job].compare_exchange_strong(expected, Running, std::memory_order_acq_rel);
}

void JobQueue::finish(size_t job) {
    {
        // Under the lock, so a waiter cannot miss the change between its check and its wait.
        std::lock_guard lock(mutex_);
        states_[job].store(Done, std::memory_order_release);
        finished_.fetch_add(1, std::memory_order_release);
    }
    changed_.notify_all();
    // Done is already published here, so captured objects may live a moment longer than done()
    // suggests.
    jobs_[job] = nullptr;  // frees what the job captured
}

void JobQueue::work(const OnClaim& onClaim) {
    for (size_t j = next_.fetch_add(1); j < jobs_.size(); j = next_.fetch_add(1)) {
        if (!claim(j)) continue;  // taken by runOrWait, or dropped
        if (onClaim) onClaim(j);
        jobs_[j]();
        finish(j);
    }
}

bool JobQueue::done(size_t job) const {
    return states_ && job < jobs_.size() && states_[job].load(std::memory_order_acquire) == Done;
}

bool JobQueue::allDone() const {
    // Dropped jobs are not counted, so this stays false after a cancel() that dropped one.
    return states_ && finished_.load(std::memory_order_acquire) == jobs_.size();
}

bool JobQueue::runOrWait(size_t job) {
    ORB_ASSERT(states_ && job < jobs_.size(), "runOrWait needs a started queue and a known job");
    if (claim(job)) {
        jobs_[job]();
        finish(job);
        return true;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        const int s = states_[job].load(std::memory_order_acquire);
        return s == Done || s == Dropped;
    });
    return states_[job].load(std::memory_order_acquire) == Done;
}

void JobQueue::cancel() {
    if (states_) {
        // Taken for the same reason as in finish(): a thread in runOrWait() must not miss the
        // change to Dropped.
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < jobs_.size(); ++i) {
            int expected = Pending;
            states_[i].compare_exchange_strong(expected, Dropped, std::memory_order_acq_rel);
        }
    }
    changed_.notify_all();
    // A job on a worker must not call cancel(), as a thread cannot join itself. A second call
    // finds no threads left.
    for (auto& t : threads_) t.join();
    threads_.clear();
}

}  // namespace orbiclast
