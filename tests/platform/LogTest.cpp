// The log file: bounded in size and written only where it was asked to go.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// "2026-03-01T14:05:09.042+01:00 ": what every line of the file starts with.
const std::regex kStamp(
    R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.(\d{3})([+-])(\d{2}):(\d{2}) )");

// The lines of the file without their time stamps; a line without one fails the test.
std::vector<std::string> linesOf(const std::string& path) {
    std::istringstream in(test::readBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        std::smatch stamp;
        EXPECT_TRUE(std::regex_search(line, stamp, kStamp)) << line;
        lines.push_back(stamp.empty() ? line : stamp.suffix().str());
    }
    return lines;
}

// The moment a stamp names, in milliseconds since 1970 (UTC).
long long millisOf(const std::string& line) {
    std::smatch m;
    if (!std::regex_search(line, m, kStamp)) return -1;
    std::tm t{};
    t.tm_year = std::stoi(m[1]) - 1900;
    t.tm_mon = std::stoi(m[2]) - 1;
    t.tm_mday = std::stoi(m[3]);
    t.tm_hour = std::stoi(m[4]);
    t.tm_min = std::stoi(m[5]);
    t.tm_sec = std::stoi(m[6]);
    const long long offsetMinutes =
        (m[8] == "-" ? -1 : 1) * (std::stoll(m[9]) * 60 + std::stoll(m[10]));
    return (static_cast<long long>(::timegm(&t)) - offsetMinutes * 60) * 1000 + std::stoll(m[7]);
}

class LogFile : public testing::Test {
protected:
    void TearDown() override {
        Log::closeFile();
        Log::clearLines();
    }
    test::TempDir dir;
};

TEST_F(LogFile, RotatesAtTheLimitKeepingOnePreviousFile) {
    const std::string path = dir.file("state/orbiclast.log");
    ASSERT_TRUE(Log::openFile(path));
    const std::string filler(1000, 'x');
    constexpr int kLines = 3500;  // about 3.4 MB: three rotations
    for (int i = 0; i < kLines; ++i) Log::debug("line " + std::to_string(i) + " " + filler);
    Log::closeFile();

    EXPECT_LE(fs::file_size(path), Log::kRotateBytes);
    EXPECT_LE(fs::file_size(path + ".1"), Log::kRotateBytes);
    EXPECT_GT(fs::file_size(path + ".1"), Log::kRotateBytes - 2000) << "rotated too early";
    EXPECT_FALSE(fs::exists(path + ".2"));
    // Whole lines in both files, consecutive across the rotation, the newest last.
    std::vector<std::string> lines = linesOf(path + ".1");
    const std::vector<std::string> current = linesOf(path);
    lines.insert(lines.end(), current.begin(), current.end());
    ASSERT_FALSE(lines.empty());
    const int first = kLines - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i],
                  "[debug] line " + std::to_string(first + static_cast<int>(i)) + " " + filler)
            << "line " << i;
    }
}

TEST_F(LogFile, ALargeLogFromAnEarlierRunIsRotatedOnTheFirstLine) {
    const std::string path = dir.file("orbiclast.log");
    test::writeBytes(path, std::string(Log::kRotateBytes + 10, 'o'));
    ASSERT_TRUE(Log::openFile(path));
    Log::info("fresh start");
    Log::closeFile();
    EXPECT_EQ(linesOf(path), std::vector<std::string>{"[info] fresh start"});
    EXPECT_EQ(fs::file_size(path + ".1"), Log::kRotateBytes + 10);
}

TEST_F(LogFile, StaysBoundedWhenThePreviousFileCannotBeReplaced) {
    const std::string path = dir.file("orbiclast.log");
    fs::create_directories(path + ".1/in-the-way");  // rename over a full folder fails
    ASSERT_TRUE(Log::openFile(path));
    for (int i = 0; i < 2500; ++i) Log::debug(std::string(1000, 'y'));
    Log::info("last");
    Log::closeFile();
    EXPECT_LE(fs::file_size(path), Log::kRotateBytes);
    EXPECT_EQ(linesOf(path).back(), "[info] last");
    EXPECT_TRUE(fs::is_directory(path + ".1/in-the-way"));
}

// In a zone half an hour off whole hours, so that neither UTC nor a dropped minute passes.
TEST_F(LogFile, LinesCarryLocalTimeToTheMillisecondAndTheOffset) {
    const std::string path = dir.file("orbiclast.log");
    const auto before = std::chrono::system_clock::now();
    const test::ChildResult child = test::runInChild([&] {
        ::setenv("TZ", "<+0530>-5:30", 1);
        ::tzset();
        if (!Log::openFile(path)) return 1;
        Log::info("first");
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        Log::warning("second");
        return 0;
    });
    const auto after = std::chrono::system_clock::now();
    ASSERT_TRUE(child.finished);
    ASSERT_EQ(child.exitCode, 0);
    std::istringstream in(test::readBytes(path));
    std::vector<std::string> raw;
    for (std::string line; std::getline(in, line);) raw.push_back(line);
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_EQ(raw[0].substr(23, 7), "+05:30 ") << raw[0];
    EXPECT_EQ(linesOf(path), (std::vector<std::string>{"[info] first", "[warning] second"}));

    const auto ms = [](auto t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    };
    const long long first = millisOf(raw[0]);
    const long long second = millisOf(raw[1]);
    EXPECT_GE(first, ms(before) - 1) << raw[0];
    EXPECT_LE(second, ms(after) + 1) << raw[1];
    EXPECT_GE(second - first, 120) << raw[0] << "\n" << raw[1];
}

struct PlantedCase {
    const char* label;
    void (*plant)(const std::string& path, const std::string& elsewhere);
};

void PrintTo(const PlantedCase& c, std::ostream* out) {
    *out << c.label;
}

class LogPlanted : public LogFile, public testing::WithParamInterface<PlantedCase> {};

// What another account could leave at the log's path must not redirect or stall the game.
TEST_P(LogPlanted, IsNotFollowedNorWaitedOn) {
    const std::string path = dir.file("orbiclast.log");
    const std::string elsewhere = dir.file("elsewhere");
    test::writeBytes(elsewhere, "precious\n");
    GetParam().plant(path, elsewhere);
    const test::ChildResult child = test::runInChild(
        [&] {
            if (Log::openFile(path)) return 1;
            Log::error("must not land anywhere");
            return 0;
        },
        5.0);
    ASSERT_TRUE(child.finished) << "blocked or died (signal " << child.signal << ")";
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(test::readBytes(elsewhere), "precious\n");
    EXPECT_FALSE(fs::exists(elsewhere + ".new"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, LogPlanted,
    testing::Values(PlantedCase{"symlink",
                                [](const std::string& p, const std::string& target) {
                                    fs::create_symlink(target, p);
                                }},
                    PlantedCase{"danglingSymlink",
                                [](const std::string& p, const std::string& target) {
                                    fs::create_symlink(target + ".new", p);
                                }},
                    PlantedCase{"fifo", [](const std::string& p,
                                           const std::string&) { ::mkfifo(p.c_str(), 0644); }}),
    [](const testing::TestParamInfo<PlantedCase>& param) { return param.param.label; });

}  // namespace
}  // namespace orbiclast
