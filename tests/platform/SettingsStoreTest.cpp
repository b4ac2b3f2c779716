#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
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

TEST_F(SettingsStoreTest, DefaultPathIsInTheDataDir) {
    Paths::setRoot(dir.path().string());
    SettingsStore store;
    Paths::reset();
    EXPECT_EQ(store.path(), dir.file("data/settings.json"));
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
