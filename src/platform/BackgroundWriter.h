#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orbiclast {

// Writes files with Files::writeAtomically on a thread of its own, so that the caller never
// waits for the disk (write, fsync, rename) unless it asks to. One file is written at a time,
// in the order handed over; a text handed over for a path whose earlier text has not started
// yet replaces it, so the newest text of a path always wins and an older one is never written
// after it. The thread runs only while something is left to write.
//
// Failures are kept for the owner's thread to report (`takeFailures`). `wait` blocks until
// everything handed over is written; the destructor waits too, so nothing handed over is lost.
// All members are called from one thread, the owner's.
class BackgroundWriter {
public:
    BackgroundWriter() = default;
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Hands `content` over to be written at `path`.
    void write(std::string path, std::string content);
    // Waits until nothing is left to write; false when the last write failed.
    bool wait();
    // Something handed over is not written yet.
    bool busy() const;
    // "<reason>" of every write that failed since the last call, in order.
    std::vector<std::string> takeFailures();

private:
    struct Job {
        std::string path;
        std::string content;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    std::vector<std::string> failures_;
    std::thread thread_;
    bool running_ = false;  // the thread is writing or about to
    bool lastOk_ = true;
};

}  // namespace orbiclast
