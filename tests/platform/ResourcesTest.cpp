#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "orbiclast/BuildPaths.h"
#include "platform/Resources.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

using namespace std::string_literals;

class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("ORBICLAST_ASSETS_DIR");
        assets = (dir.path() / "assets").string();
        Resources::setAssetsDir(assets);
    }
    void TearDown() override {
        Resources::setAssetsDir("");
        ::unsetenv("ORBICLAST_ASSETS_DIR");
    }
    void put(const std::string& relative, const std::string& text) {
        test::writeBytes(assets + "/resources/" + relative, text);
    }

    test::TempDir dir;
    std::string assets;
};

TEST_F(ResourcesTest, FindsJsonThenTxtThenExactName) {
    put("both.json", "json");
    put("both.txt", "txt");
    put("text.txt", "only txt");
    put("exact.dat", "exact");
    put("maps/outline.json", "{}");

    struct Case {
        const char* name;
        const char* text;
        const char* file;
    };
    for (const Case& c :
         {Case{"both", "json", "both.json"}, Case{"text", "only txt", "text.txt"},
          Case{"exact.dat", "exact", "exact.dat"}, Case{"both.txt", "txt", "both.txt"},
          Case{"maps/outline", "{}", "maps/outline.json"}}) {
        TextResource r = Resources::loadText(c.name);
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.path, assets + "/resources/" + c.file) << c.name;
    }
}

TEST_F(ResourcesTest, MissingResourceNamesEveryPathLookedIn) {
    put("other.json", "{}");
    TextResource r = Resources::loadText("countries_cleaned");
    ASSERT_FALSE(r.ok);
    const std::string base = assets + "/resources/countries_cleaned";
    for (const std::string& p : {base + ".json", base + ".txt", base}) {
        EXPECT_NE(r.error.find(p), std::string::npos) << r.error;
    }
}

TEST_F(ResourcesTest, NamesThatLeaveTheResourcesFolderAreRefused) {
    test::writeBytes(dir.file("secret.json"), "secret");
    test::writeBytes(assets + "/secret.json", "secret");
    for (const std::string& name : std::vector<std::string>{
             "../secret", "../../secret", "a/../../secret", "..", "a/..", "/etc/passwd",
             dir.file("secret"), "", "..\\secret", "ok\0/../secret"s}) {
        EXPECT_FALSE(Resources::isValidName(name)) << name;
        TextResource r = Resources::loadText(name);
        EXPECT_FALSE(r.ok) << name;
        EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
    }
    for (const char* name : {"a", "a/b", "a..b", "..a", "a/.../b", "./a"}) {
        EXPECT_TRUE(Resources::isValidName(name)) << name;
    }
}

TEST_F(ResourcesTest, EnvironmentVariableIsUsedWhenNoFolderIsSet) {
    const std::string fromEnv = (dir.path() / "env-assets").string();
    test::writeBytes(fromEnv + "/resources/r.json", "from env");
    put("r.json", "from setter");
    ::setenv("ORBICLAST_ASSETS_DIR", fromEnv.c_str(), 1);

    EXPECT_EQ(Resources::loadText("r").text, "from setter");
    Resources::setAssetsDir("");
    EXPECT_EQ(Resources::assetsDir(), fromEnv);
    EXPECT_EQ(Resources::loadText("r").text, "from env");
}

TEST_F(ResourcesTest, AnExplicitFolderThatDoesNotExistIsReportedNotReplaced) {
    Resources::setAssetsDir(dir.file("nowhere"));
    TextResource r = Resources::loadText("anything");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find(dir.file("nowhere") + "/resources/anything.json"), std::string::npos)
        << r.error;
}

TEST_F(ResourcesTest, AnExplicitFolderMustHoldResourcesAndShaders) {
    const std::string complete = dir.file("complete");
    const std::string noShaders = dir.file("no-shaders");
    const std::string noResources = dir.file("no-resources");
    test::writeBytes(complete + "/resources/r.json", "{}");
    test::writeBytes(complete + "/shaders/unlit.glsl", "");
    test::writeBytes(noShaders + "/resources/r.json", "{}");
    test::writeBytes(noResources + "/shaders/unlit.glsl", "");
    struct Case {
        std::string flag;
        std::string variable;
        std::string problem;  // expected in the message; empty: accepted
    };
    const std::vector<Case> cases = {
        {complete, "", ""},
        {"", complete, ""},
        {"", "", ""},  // nothing named: the search decides
        {noShaders, "",
         noShaders + " has no shaders/ folder (" + noShaders + "/shaders is missing)"},
        {noResources, "", noResources + "/resources is missing"},
        {dir.file("nowhere"), "", dir.file("nowhere") + " does not exist"},
        // The flag alone counts: a wrong variable neither spoils nor replaces it.
        {complete, dir.file("nowhere"), ""},
        {noShaders, complete, noShaders + "/shaders is missing"},
        {"", noShaders, noShaders + " (from $ORBICLAST_ASSETS_DIR) has no shaders/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag '" + c.flag + "', variable '" + c.variable + "'");
        Resources::setAssetsDir(c.flag);
        if (c.variable.empty()) {
            ::unsetenv("ORBICLAST_ASSETS_DIR");
        } else {
            ::setenv("ORBICLAST_ASSETS_DIR", c.variable.c_str(), 1);
        }
        const std::string problem = Resources::checkExplicitAssetsDir();
        if (c.problem.empty()) {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
        if (!c.flag.empty()) {
            EXPECT_EQ(Resources::assetsDir(), c.flag);
        }
    }
}

TEST_F(ResourcesTest, SearchOrderIsExecutableThenInstallThenSourceTree) {
    const std::vector<std::string> dirs = Resources::searchedAssetsDirs();
    ASSERT_EQ(dirs.size(), 4u);
    EXPECT_EQ(dirs[0].substr(dirs[0].size() - 7), "/assets");
    EXPECT_NE(dirs[1].find("share/orbiclast/assets"), std::string::npos);
    EXPECT_EQ(dirs[2], kInstalledAssetsDir);
    EXPECT_EQ(dirs[3], ORBICLAST_SOURCE_ASSETS);
}

}  // namespace
}  // namespace orbiclast
