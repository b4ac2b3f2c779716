#include "platform/BackgroundWriter.h"

#include <utility>

#include "platform/Files.h"

namespace orbiclast {

BackgroundWriter::~BackgroundWriter() {
    wait();
}

void BackgroundWriter::write(std::string path, std::string content) {
    std::unique_lock lock(mutex_);
    for (Job& job : jobs_) {
        if (job.path == path) {
            job.content = std::move(content);
            return;
        }
    }
    jobs_.push_back({std::move(path), std::move(content)});
    if (running_) return;
    // The previous thread has written everything and is leaving (or gone): let it go first.
    if (thread_.joinable()) {
        lock.unlock();
        thread_.join();
        lock.lock();
    }
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    while (!jobs_.empty()) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        std::string error;
        const bool ok = Files::writeAtomically(job.path, job.content, &error);
        lock.lock();
        lastOk_ = ok;
        if (!ok) failures_.push_back(std::move(error));
    }
    running_ = false;
    done_.notify_all();
}

bool BackgroundWriter::wait() {
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return !running_; });
    }
    if (thread_.joinable()) thread_.join();
    std::lock_guard lock(mutex_);
    return lastOk_;
}

bool BackgroundWriter::busy() const {
    std::lock_guard lock(mutex_);
    return running_;
}

std::vector<std::string> BackgroundWriter::takeFailures() {
    std::lock_guard lock(mutex_);
    return std::exchange(failures_, {});
}

}  // namespace orbiclast
