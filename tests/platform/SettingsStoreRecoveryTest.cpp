// What the settings store does with files it did not write cleanly: damaged documents and saves
// cut short by a kill.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct DamagedCase {
    const char* label;
    std::string bytes;
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsDamagedFile : public testing::TestWithParam<DamagedCase> {
protected:
    void SetUp() override { Log::clearLines(); }
    test::TempDir dir;
};

TEST_P(SettingsDamagedFile, IsKeptAsideReportedAndStoreStartsEmpty) {
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, GetParam().bytes);

    SettingsStore store(path);
    EXPECT_EQ(store.size(), 0u);
    const std::string aside = store.damagedCopyPath();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
    EXPECT_EQ(test::readBytes(aside), GetParam().bytes);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Log::contains(aside));

    store.set("k", "v");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(SettingsStore(path).getString("k"), "v");
    EXPECT_EQ(test::readBytes(aside), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsDamagedFile,
    testing::Values(DamagedCase{"truncated", "{\"allowed_planets\": \"[2,3"},
                    DamagedCase{"emptyFile", ""}, DamagedCase{"garbage", "\x00\xff\x10garbage\n"s},
                    DamagedCase{"array", "[\"allowed_planets\", \"[2]\"]"},
                    DamagedCase{"string", "\"just text\""},
                    DamagedCase{"hugeNumberInAnArray", "[1e309]"},
                    DamagedCase{"tooDeep", "{\"a\": " + std::string(5000, '[') +
                                               std::string(5000, ']') + "}"}),
    [](const testing::TestParamInfo<DamagedCase>& param) { return param.param.label; });

struct WrongTypeCase {
    const char* label;
    std::string bytes;
    std::map<std::string, std::string, std::less<>> kept;
    std::vector<std::string> named;  // what the warning must name, as it names it
};

void PrintTo(const WrongTypeCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsWrongType : public testing::TestWithParam<WrongTypeCase> {
protected:
    void SetUp() override { Log::clearLines(); }
    test::TempDir dir;
};

// A value the store cannot hold costs that key only: the rest, unlocks included, is kept, the
// original stays beside it, and the next start finds a clean file.
TEST_P(SettingsWrongType, FallsBackToTheDefaultAndKeepsEveryOtherKey) {
    const WrongTypeCase& c = GetParam();
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, c.bytes);

    SettingsStore store(path);
    EXPECT_EQ(store.values(), c.kept);
    const std::string aside = store.damagedCopyPath();
    ASSERT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << aside;
    EXPECT_EQ(test::readBytes(aside), c.bytes);

    const auto lines = Log::lines();
    const auto warning = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(aside) != std::string::npos;
    });
    ASSERT_NE(warning, lines.end());
    for (const std::string& name : c.named)
        EXPECT_NE(warning->find(name), std::string::npos) << name << " in " << *warning;
    EXPECT_EQ(warning->find('\n'), std::string::npos);

    Log::clearLines();
    SettingsStore next(path);
    EXPECT_EQ(next.values(), c.kept);
    EXPECT_TRUE(next.damagedCopyPath().empty()) << "damaged again: " << next.damagedCopyPath();
    EXPECT_TRUE(Log::lines().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

std::string manyWrongKeys() {
    std::string text = "{\"volume\": \"0.5\"";
    for (int i = 0; i < 12; ++i) text += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

INSTANTIATE_TEST_SUITE_P(
    Values, SettingsWrongType,
    testing::Values(WrongTypeCase{"numberBesideUnlocks",
                                  R"({"allowed_planets":"[2,5,9]","ui_scale":120})",
                                  {{"allowed_planets", "[2,5,9]"}},
                                  {"\"ui_scale\" (number)"}},
                    WrongTypeCase{"unlocksAsAnArray",
                                  R"({"allowed_planets":[2,5,9],"family_mode":"1"})",
                                  {{"family_mode", "1"}},
                                  {"\"allowed_planets\" (array)"}},
                    WrongTypeCase{"nullAndObject",
                                  R"({"a": null, "b": {"c": "d"}, "volume": "0.5"})",
                                  {{"volume", "0.5"}},
                                  {"\"a\" (null)", "\"b\" (object)"}},
                    WrongTypeCase{"boolean",
                                  R"({"reduced_flashes": true, "ui_scale": "120"})",
                                  {{"ui_scale", "120"}},
                                  {"\"reduced_flashes\" (boolean)"}},
                    WrongTypeCase{"overflowingNumber",
                                  R"({"allowed_planets":"[2,5]","ui_scale":-1e309})",
                                  {{"allowed_planets", "[2,5]"}},
                                  {"\"ui_scale\" (null)"}},
                    WrongTypeCase{"nothingLeft", R"({"a": 1, "b": false})", {}, {"\"a\"", "\"b\""}},
                    WrongTypeCase{"keyWithANewline",
                                  "{\"line\\nbreak\": 3, \"k\": \"v\"}",
                                  {{"k", "v"}},
                                  {"\"line\\nbreak\""}},
                    WrongTypeCase{"manyKeys",
                                  manyWrongKeys(),
                                  {{"volume", "0.5"}},
                                  {"\"k0\" (number)", "\"k7\"", "and 2 more"}}),
    [](const testing::TestParamInfo<WrongTypeCase>& param) { return param.param.label; });

// The copy is made before the clean file is written, so a save that fails there (a full disk)
// leaves the original where it was, not only under the damaged name.
TEST(SettingsDamaged, AFailedCleanSaveLeavesTheOriginalInPlace) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    const std::string original = R"({"allowed_planets":"[2,5,9]","ui_scale":120})";
    test::writeBytes(path, original);
    Files::setFaultHook([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
    SettingsStore store(path);
    Files::setFaultHook({});
    EXPECT_EQ(store.getString("allowed_planets"), "[2,5,9]");
    EXPECT_EQ(test::readBytes(path), original);
    EXPECT_EQ(test::readBytes(store.damagedCopyPath()), original);
}

TEST(SettingsDamaged, UnreadablePathIsMovedAsideToo) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    fs::create_directories(path + "/inside");  // a folder where the file should be
    SettingsStore store(path);
    EXPECT_EQ(store.size(), 0u);
    ASSERT_FALSE(store.damagedCopyPath().empty());
    EXPECT_TRUE(fs::is_directory(store.damagedCopyPath() + "/inside"));
    EXPECT_TRUE(store.save());
}

TEST(SettingsDamaged, ASecondDamagedFileNeverReplacesTheFirst) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, "first {");
    const std::string firstAside = SettingsStore(path).damagedCopyPath();
    test::writeBytes(path, "second {");
    const std::string secondAside = SettingsStore(path).damagedCopyPath();

    ASSERT_FALSE(firstAside.empty());
    ASSERT_FALSE(secondAside.empty());
    EXPECT_NE(firstAside, secondAside);
    EXPECT_EQ(test::readBytes(firstAside), "first {");
    EXPECT_EQ(test::readBytes(secondAside), "second {");
}

struct HostileCase {
    const char* label;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsHostileFile : public testing::TestWithParam<HostileCase> {
protected:
    test::TempDir dir;
};

// Run in a child: before these were refused, the store blocked on the FIFO and read the
// device or the sparse file until memory ran out.
TEST_P(SettingsHostileFile, IsMovedAsideAtOnceAndTheStoreStartsEmpty) {
    const std::string path = dir.file("settings.json");
    GetParam().make(path);
    const test::ChildResult child = test::runInChild(
        [&] {
            SettingsStore store(path);
            if (store.size() != 0) return 1;
            const std::string aside = store.damagedCopyPath();
            if (aside.empty() || fs::exists(fs::symlink_status(path))) return 2;
            if (!fs::exists(fs::symlink_status(aside))) return 3;
            store.set("k", "v");
            if (!store.save()) return 4;
            return SettingsStore(path).getString("k") == "v" ? 0 : 5;
        },
        10.0);
    ASSERT_TRUE(child.finished) << "blocked or died (signal " << child.signal << ")";
    EXPECT_EQ(child.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsHostileFile,
    testing::Values(
        HostileCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        HostileCase{"linkToDevZero",
                    [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        HostileCase{"sparseHuge",
                    [](const std::string& p) {
                        test::writeBytes(p, "{\"a\": \"");
                        fs::resize_file(p, std::uintmax_t{1} << 36);
                    }},
        // Valid, but larger than any settings file the game writes.
        HostileCase{"oversizedDocument",
                    [](const std::string& p) {
                        test::writeBytes(
                            p,
                            "{\"a\": \"" + std::string(SettingsStore::kMaxFileBytes, 'x') + "\"}");
                    }}),
    [](const testing::TestParamInfo<HostileCase>& param) { return param.param.label; });

TEST(SettingsSave, AFileTooLargeToReadBackIsNotWritten) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    SettingsStore store(path);
    store.set("k", "old");
    ASSERT_TRUE(store.save());
    store.set("k", std::string(SettingsStore::kMaxFileBytes, 'x'));
    Log::clearLines();
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(Log::contains("settings: not saved"));
    EXPECT_EQ(SettingsStore(path).getString("k"), "old");
}

TEST(SettingsSave, KeepsThePermissionsThePlayerGaveTheFile) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    for (const fs::perms mode : {fs::perms(0644), fs::perms(0640), fs::perms(0600)}) {
        SettingsStore store(path);
        store.set("k", std::to_string(static_cast<int>(mode)));
        ASSERT_TRUE(store.save());
        fs::permissions(path, mode);
        store.set("k", "changed");
        ASSERT_TRUE(store.save());
        EXPECT_EQ(fs::status(path).permissions(), mode) << std::oct << static_cast<int>(mode);
    }
}

// The child is killed at one of the system calls a save makes, picked at random, each round.
// Unlike the timed kills below, this reaches every step, the last chunk of the write and the
// folder sync included, and checks that the file keeps its mode through all of them.
TEST(SettingsCrash, KilledAtAnyStepOfASaveLeavesOldOrNewContent) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    const std::string first = std::string(150000, 'a') + " first";
    const std::string second = std::string(140000, 'b') + " second";
    {
        SettingsStore store(path);
        store.set("value", first);
        ASSERT_TRUE(store.save());
    }
    fs::permissions(path, fs::perms(0640));

    // The steps of one save, in order, as the fault hook sees them.
    std::vector<std::string> steps;
    {
        SettingsStore store(path);
        Files::setFaultHook([&](std::string_view step) {
            steps.emplace_back(step);
            return 0;
        });
        store.set("value", first);
        const bool saved = store.save();
        Files::setFaultHook({});
        ASSERT_TRUE(saved);
    }
    ASSERT_GE(steps.size(), 7u);

    std::mt19937 random(20251224);
    std::uniform_int_distribution<size_t> pick(0, steps.size() - 1);
    std::set<std::string> reached;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        const size_t killAt = pick(random);
        reached.insert(steps[killAt] + "#" + std::to_string(killAt));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SettingsStore store(path);
            const bool wasFirst = store.getString("value") == first;
            size_t calls = 0;
            Files::setFaultHook([&](std::string_view) {
                if (calls++ == killAt) ::kill(::getpid(), SIGKILL);
                return 0;
            });
            store.set("value", wasFirst ? second : first);
            store.save();
            ::_exit(3);  // never reached: every step is a kill point
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": status " << status;

        JsonParseResult parsed = Json::parseFile(path);
        ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error();
        const nlohmann::json& document = parsed.document();
        ASSERT_TRUE(document.is_object() && document.size() == 1u && document["value"].is_string())
            << "round " << round;
        const std::string value = document["value"].get<std::string>();
        ASSERT_TRUE(value == first || value == second)
            << "round " << round << " killed at " << steps[killAt] << ": torn value of "
            << value.size() << " bytes";
        ASSERT_EQ(fs::status(path).permissions(), fs::perms(0640)) << "round " << round;
    }
    EXPECT_EQ(reached.size(), steps.size()) << "some step was never interrupted";

    SettingsStore afterwards(path);
    EXPECT_TRUE(afterwards.damagedCopyPath().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A child process saves in a loop, alternating two large values, and is killed at random
// moments. Whatever moment the kill lands on, the file must hold one complete save.
TEST(SettingsCrash, KilledWhileSavingLeavesOldOrNewContent) {
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    const std::string first = std::string(150000, 'a') + "\"\\\n first";
    const std::string second = std::string(150000, 'b') + "\"\\\n second";
    // Kill moments spread over a few saves' time, however fast this build saves (a sanitizer
    // build serializes many times slower, and kills within a fixed few milliseconds of the
    // start all landed before its first write).
    const auto started = std::chrono::steady_clock::now();
    {
        SettingsStore store(path);
        store.set("value", second);
        ASSERT_TRUE(store.save());
        store.set("value", first);
        ASSERT_TRUE(store.save());
    }
    const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started) /
                         2;
    const int window = std::max(3000, static_cast<int>(3 * perSave.count()));

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, window);
    int runs = 0;
    int interruptedSaves = 0;  // kills that left a temporary file, i.e. landed mid-save
    for (; runs < 300; ++runs) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SettingsStore store(path);
            bool useSecond = store.getString("value") == first;
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            for (;;) {
                store.set("value", useSecond ? second : first);
                if (!store.save()) ::_exit(3);
                useSecond = !useSecond;
            }
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        ::close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the saving child stopped on its own, status " << status;

        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++interruptedSaves;
                break;
            }
        }
        JsonParseResult parsed = Json::parseFile(path);
        ASSERT_TRUE(parsed.ok()) << "run " << runs << ": " << parsed.error();
        const nlohmann::json& document = parsed.document();
        ASSERT_TRUE(document.is_object());
        ASSERT_EQ(document.size(), 1u);
        ASSERT_TRUE(document["value"].is_string());
        const std::string value = document["value"].get<std::string>();
        ASSERT_TRUE(value == first || value == second)
            << "run " << runs << ": torn value of " << value.size() << " bytes";
    }
    EXPECT_EQ(runs, 300);
    RecordProperty("interruptedSaves", interruptedSaves);
    EXPECT_GT(interruptedSaves, 0) << "no kill landed during a save";

    SettingsStore afterwards(path);
    EXPECT_TRUE(afterwards.damagedCopyPath().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace orbiclast
