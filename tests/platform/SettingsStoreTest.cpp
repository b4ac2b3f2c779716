#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { Log::clearLines(); }
    std::string path() const { return dir.file("settings.json"); }

    test::TempDir dir;
};

struct RoundTripCase {
    const char* label;
    std::string key;
    std::string value;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsRoundTrip : public SettingsStoreTest,
                          public testing::WithParamInterface<RoundTripCase> {};

TEST_P(SettingsRoundTrip, ValueSurvivesSaveAndReload) {
    const RoundTripCase& c = GetParam();
    {
        SettingsStore store(path());
        store.setString("other", "kept");
        store.setString(c.key, c.value);
        ASSERT_TRUE(store.save());
    }
    JsonParseResult onDisk = Json::parseFile(path());
    ASSERT_TRUE(onDisk.ok()) << onDisk.error();
    EXPECT_TRUE(onDisk.document().is_object());

    SettingsStore reloaded(path());
    EXPECT_TRUE(reloaded.damagedCopyPath().empty());
    EXPECT_EQ(reloaded.get(c.key), c.value);
    EXPECT_EQ(reloaded.getString("other"), "kept");
    EXPECT_EQ(reloaded.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsRoundTrip,
    testing::Values(RoundTripCase{"plain", "allowed_planets", "[2,3,5]"},
                    RoundTripCase{"empty", "empty", ""},
                    RoundTripCase{"quotes", "q", R"(say "hi" and 'bye')"},
                    RoundTripCase{"backslashes", "b", R"(C:\path\to\n not a newline \\ \u0041)"},
                    RoundTripCase{"newlines", "n", "line one\nline two\r\n\ttabbed\n"},
                    RoundTripCase{"control", "c", "nul\0inside\x01\x1f\x7f"s},
                    RoundTripCase{"utf8", "u", "Zürich · 東京 · Кобе · 🪐"},
                    RoundTripCase{"jsonlike", "j", R"j({"a":[1,{"b":null}]} ])}")j"},
                    RoundTripCase{"trickyKey", "key \"with\"\nnewline\\ and ü", "v"},
                    RoundTripCase{"emptyKey", "", "value for the empty key"},
                    RoundTripCase{"long", "long", std::string(200000, 'x') + "end"}),
    [](const testing::TestParamInfo<RoundTripCase>& param) { return param.param.label; });

TEST_F(SettingsStoreTest, GetSetDeleteAndDefaults) {
    SettingsStore store(path());
    EXPECT_FALSE(store.has("a"));
    EXPECT_EQ(store.get("a"), std::nullopt);
    EXPECT_EQ(store.getString("a", "fallback"), "fallback");
    EXPECT_EQ(store.getString("a"), "");

    store.set("a", "1");
    store.setString("a", "2");
    store.set("b", "3");
    EXPECT_EQ(store.getString("a", "fallback"), "2");
    EXPECT_TRUE(store.deleteKey("b"));
    EXPECT_FALSE(store.deleteKey("b"));
    ASSERT_TRUE(store.save());

    SettingsStore reloaded(path());
    EXPECT_EQ(reloaded.getString("a"), "2");
    EXPECT_FALSE(reloaded.has("b"));
}

TEST_F(SettingsStoreTest, MissingFileIsAnEmptyStoreAndCreatesNothing) {
    SettingsStore store(dir.file("sub/folder/settings.json"));
    EXPECT_EQ(store.size(), 0u);
    EXPECT_TRUE(store.damagedCopyPath().empty());
    EXPECT_TRUE(filesIn(dir.path()).empty());
    EXPECT_TRUE(Log::lines().empty());

    store.set("k", "v");
    ASSERT_TRUE(store.save());  // creates the folders
    EXPECT_EQ(SettingsStore(dir.file("sub/folder/settings.json")).getString("k"), "v");
}

TEST_F(SettingsStoreTest, DefaultPathIsInTheConfigDirOrUnderDataDirWithARoot) {
    const test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    EXPECT_EQ(SettingsStore().path(), dir.file("config/orbiclast/settings.json"));
    Paths::setRoot(dir.path().string());
    SettingsStore store;
    Paths::reset();
    EXPECT_EQ(store.path(), dir.file("data/settings.json"));
}

constexpr const char* kOldFile = "{\"allowed_planets\":\"[2,7]\",\"volume\":\"0.3\"}\n";

struct MoveCase {
    const char* label;
    bool oldThere;
    bool newThere;
    bool moved;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.label;
}

class SettingsMove : public SettingsStoreTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(SettingsMove, TakesTheOldFileOnlyWhenNoneIsAtTheNewPlace) {
    const MoveCase& c = GetParam();
    const std::string oldPath = dir.file("share/orbiclast/settings.json");
    const std::string newPath = dir.file("config/orbiclast/settings.json");
    if (c.oldThere) {
        test::writeBytes(oldPath, kOldFile);
        fs::permissions(oldPath, fs::perms(0600));
        test::writeBytes(oldPath + ".tmp-Xy12ab", "left by a killed save");
    }
    if (c.newThere) test::writeBytes(newPath, "{\"volume\":\"0.9\"}");

    SettingsStore::moveOldFile(oldPath, newPath);

    EXPECT_EQ(fs::exists(oldPath), c.oldThere && !c.moved);
    EXPECT_FALSE(fs::exists(oldPath + ".tmp-Xy12ab"));
    if (c.moved) {
        EXPECT_EQ(test::readBytes(newPath), kOldFile);
        EXPECT_EQ(fs::status(newPath).permissions(), fs::perms(0600));
        EXPECT_EQ(SettingsStore(newPath).getString("allowed_planets"), "[2,7]");
    } else if (c.newThere) {
        EXPECT_EQ(test::readBytes(newPath), "{\"volume\":\"0.9\"}");
        if (c.oldThere) {
            EXPECT_EQ(test::readBytes(oldPath), kOldFile);
        }
    } else {
        EXPECT_FALSE(fs::exists(dir.file("config")));
    }
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsMove,
                         testing::Values(MoveCase{"onlyOld", true, false, true},
                                         MoveCase{"both", true, true, false},
                                         MoveCase{"onlyNew", false, true, false},
                                         MoveCase{"neither", false, false, false}),
                         [](const testing::TestParamInfo<MoveCase>& param) {
                             return param.param.label;
                         });

TEST_F(SettingsStoreTest, TheOldFileMovesFromTheDataDirButNotUnderARoot) {
    const test::ScopedEnv data("XDG_DATA_HOME", dir.file("share"));
    const test::ScopedEnv config("XDG_CONFIG_HOME", dir.file("config"));
    test::writeBytes(dir.file("share/orbiclast/settings.json"), kOldFile);
    SettingsStore::moveFromDataDir();
    EXPECT_FALSE(fs::exists(dir.file("share/orbiclast/settings.json")));
    EXPECT_EQ(SettingsStore().getString("allowed_planets"), "[2,7]");

    test::writeBytes(dir.file("root/data/settings.json"), kOldFile);
    Paths::setRoot(dir.file("root"));
    SettingsStore::moveFromDataDir();
    const std::string rootPath = SettingsStore::defaultPath();
    Paths::reset();
    EXPECT_EQ(rootPath, dir.file("root/data/settings.json"));
    EXPECT_EQ(test::readBytes(rootPath), kOldFile);
}

// /dev/shm is a file system of its own here: the move becomes a copy, never half a file.
TEST_F(SettingsStoreTest, TheOldFileIsCopiedAcrossFileSystems) {
    const test::TempDir other;
    std::error_code ec;
    const fs::path shm = fs::path("/dev/shm") / other.path().filename();
    if (!fs::create_directories(shm, ec)) GTEST_SKIP() << "no /dev/shm to write in";
    struct stat a {
    }, b{};
    const bool sameDevice =
        ::stat(shm.c_str(), &a) == 0 && ::stat(dir.path().c_str(), &b) == 0 && a.st_dev == b.st_dev;
    const std::string oldPath = (shm / "settings.json").string();
    test::writeBytes(oldPath, kOldFile);
    fs::permissions(oldPath, fs::perms(0640));
    const std::string newPath = dir.file("config/settings.json");
    SettingsStore::moveOldFile(oldPath, newPath);
    const bool oldLeft = fs::exists(oldPath);
    fs::remove_all(shm, ec);
    if (sameDevice) GTEST_SKIP() << "/dev/shm is on the same file system";

    EXPECT_FALSE(oldLeft);
    EXPECT_EQ(test::readBytes(newPath), kOldFile);
    EXPECT_EQ(fs::status(newPath).permissions(), fs::perms(0640));
    EXPECT_EQ(filesIn(dir.file("config")), std::vector<std::string>{"settings.json"});
}

TEST_F(SettingsStoreTest, InvalidUtf8IsSavedAsReplacementCharacter) {
    SettingsStore store(path());
    store.set("k", std::string("a\xff\xfe"
                               "b"));
    ASSERT_NO_THROW(EXPECT_TRUE(store.save()));
    EXPECT_EQ(SettingsStore(path()).getString("k"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD"
              "b");
}

TEST_F(SettingsStoreTest, SaveFailureIsLoggedAndReturnedFalse) {
    test::writeBytes(dir.file("plainfile"), "x");
    SettingsStore store(dir.file("plainfile/settings.json"));  // a folder that cannot exist
    store.set("k", "v");
    bool saved = true;
    ASSERT_NO_THROW(saved = store.save());
    EXPECT_FALSE(saved);
    EXPECT_TRUE(Log::contains("settings: save failed"));
    EXPECT_EQ(store.getString("k"), "v");  // still in memory
}

TEST_F(SettingsStoreTest, LeftoverTemporaryFilesAreRemovedOnLoad) {
    SettingsStore(path()).save();
    test::writeBytes(dir.file("settings.json.tmp-abc123"), "partial");
    test::writeBytes(dir.file("unrelated.tmp-abc123"), "keep");
    SettingsStore store(path());
    EXPECT_EQ(filesIn(dir.path()).size(), 2u);
    EXPECT_TRUE(fs::exists(dir.file("unrelated.tmp-abc123")));
    EXPECT_TRUE(fs::exists(path()));
}

}  // namespace
}  // namespace orbiclast
