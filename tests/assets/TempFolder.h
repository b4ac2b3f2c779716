/*
 * Gives each test its own empty directory for as long as the object lives.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace orbiclast::test {

// A fresh folder under the system temporary directory, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id separates concurrent test runs, the counter the folders within one run.
        path_ = std::filesystem::temp_directory_path() /
                ("orbiclast-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // A process id can be reused, so leftovers under the same name go first.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // With an error code the removal reports failure without throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace orbiclast::test
