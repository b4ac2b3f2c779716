// Saving when the disk is full: the settings already on disk survive and the game goes on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOldSettings = "{\"allowed_planets\":\"[2,3,5]\",\"volume\":\"0.5\"}\n";

std::vector<std::string> entriesOf(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(FullDisk, AFailedWriteKeepsTheOldSettingsAndTheValuesInMemory) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, kOldSettings);
    SettingsStore store(path);
    store.set("volume", "0.9");
    store.set("big", std::string(300000, 'z'));  // several write calls; the third one fails

    int writes = 0;
    Files::setFaultHook(
        [&](std::string_view step) { return step == "write" && ++writes >= 3 ? ENOSPC : 0; });
    Log::clearLines();
    const bool saved = store.save();
    Files::setFaultHook({});

    EXPECT_FALSE(saved);
    EXPECT_TRUE(Log::contains("settings: save failed"));
    EXPECT_TRUE(Log::contains(std::strerror(ENOSPC)));
    EXPECT_EQ(test::readBytes(path), kOldSettings);
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.json"});
    EXPECT_EQ(store.getString("volume"), "0.9");

    // Space again: the next save writes everything.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore(path).getString("big").size(), 300000u);
}

// The kernel's own refusal: a file-size limit makes every write past it fail (EFBIG) as a full
// disk would.
TEST(FullDisk, TheKernelRefusingTheWriteKeepsTheOldSettings) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, kOldSettings);
    const test::ChildResult child = test::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        SettingsStore store(path);
        if (store.getString("volume") != "0.5") return 11;
        store.set("big", std::string(100000, 'z'));
        if (store.save()) return 12;
        if (!Log::contains("settings: save failed")) return 13;
        // A small save still fits.
        store.deleteKey("big");
        store.set("volume", "0.7");
        return store.save() ? 0 : 14;
    });
    ASSERT_TRUE(child.finished) << "signal " << child.signal;
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(SettingsStore(path).getString("volume"), "0.7");
    EXPECT_EQ(entriesOf(dir.path()), std::vector<std::string>{"settings.json"});
}

// The whole game with no byte to spare: log, analytics, caches and settings all fail to write.
// With the log file gone, --verbose puts its info lines on stderr.
TEST(FullDisk, TheGameRunsOnAndLeavesTheSettingsAsTheyWere) {
    test::TempDir dir;
    const std::string data = dir.file("data");
    test::writeBytes(data + "/settings.json", kOldSettings);
    // `ulimit -f 0`: no file may grow at all; XFSZ ignored so writes fail rather than kill.
    const std::string command = std::string("trap '' XFSZ; ulimit -f 0; ORBICLAST_CACHE_DIR=") +
                                ORBICLAST_TEST_CACHE + " exec " + ORBICLAST_BINARY +
                                " --headless --verbose --frames 90 --fixed-dt 0.02 --data-dir " +
                                dir.path().string() + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 4096> buffer{};
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("stopped after 90 frames"), std::string::npos) << output;
    EXPECT_NE(output.find("settings: save failed"), std::string::npos) << output;
    EXPECT_EQ(test::readBytes(data + "/settings.json"), kOldSettings);
    for (const std::string& name : entriesOf(data))
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << " left behind";
}

}  // namespace
}  // namespace orbiclast
