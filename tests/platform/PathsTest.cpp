// Where the game's files go, whatever the environment says.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/Paths.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

// Sets (or, for nullopt, unsets) variables for one test and puts the old values back.
class EnvironmentScope {
public:
    explicit EnvironmentScope(const std::map<std::string, std::optional<std::string>>& values) {
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            apply(name, value);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) apply(name, value);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

std::string accountHome() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry ? entry->pw_dir : "";
}

struct PathsCase {
    const char* label;
    std::optional<std::string> home;
    std::optional<std::string> xdgData;  // XDG_CONFIG_HOME, _STATE_HOME and _CACHE_HOME follow it
    std::string expectedBase;            // "@account" for the password database's home
    bool xdgUsed;
};

void PrintTo(const PathsCase& c, std::ostream* out) {
    *out << c.label;
}

class PathsFromEnvironment : public testing::TestWithParam<PathsCase> {};

TEST_P(PathsFromEnvironment, FollowTheXdgRulesAndNeverASharedFolder) {
    const PathsCase& c = GetParam();
    auto xdg = [&](const char* leaf) {
        return c.xdgData && !c.xdgData->empty() ? std::optional(*c.xdgData + leaf) : c.xdgData;
    };
    const EnvironmentScope env({{"HOME", c.home},
                                {"XDG_CONFIG_HOME", xdg("/config")},
                                {"XDG_DATA_HOME", xdg("/data")},
                                {"XDG_STATE_HOME", xdg("/state")},
                                {"XDG_CACHE_HOME", xdg("/cache")},
                                {"ORBICLAST_CACHE_DIR", std::nullopt}});
    Paths::reset();
    const std::string base = c.expectedBase == "@account" ? accountHome() : c.expectedBase;
    ASSERT_FALSE(base.empty());
    if (c.xdgUsed) {
        EXPECT_EQ(Paths::configDir(), base + "/config/orbiclast");
        EXPECT_EQ(Paths::dataDir(), base + "/data/orbiclast");
        EXPECT_EQ(Paths::stateDir(), base + "/state/orbiclast");
        EXPECT_EQ(Paths::cacheDir(), base + "/cache/orbiclast");
    } else {
        EXPECT_EQ(Paths::configDir(), base + "/.config/orbiclast");
        EXPECT_EQ(Paths::dataDir(), base + "/.local/share/orbiclast");
        EXPECT_EQ(Paths::stateDir(), base + "/.local/state/orbiclast");
        EXPECT_EQ(Paths::cacheDir(), base + "/.cache/orbiclast");
    }
    EXPECT_EQ(Paths::unavailable(), "");
    for (const std::string& dir :
         {Paths::configDir(), Paths::dataDir(), Paths::stateDir(), Paths::cacheDir()})
        EXPECT_NE(dir.rfind("/tmp/", 0), 0u) << dir;
}

INSTANTIATE_TEST_SUITE_P(
    Environments, PathsFromEnvironment,
    testing::Values(PathsCase{"home", "/home/player", std::nullopt, "/home/player", false},
                    PathsCase{"xdg", "/home/player", "/srv/xdg", "/srv/xdg", true},
                    PathsCase{"emptyXdg", "/home/player", "", "/home/player", false},
                    PathsCase{"relativeXdgIgnored", "/home/player", "rel/xdg", "/home/player",
                              false},
                    PathsCase{"noHome", std::nullopt, std::nullopt, "@account", false},
                    PathsCase{"emptyHome", "", std::nullopt, "@account", false},
                    PathsCase{"relativeHome", "some/where", std::nullopt, "@account", false},
                    PathsCase{"noHomeButXdg", std::nullopt, "/srv/xdg", "/srv/xdg", true}),
    [](const testing::TestParamInfo<PathsCase>& param) { return param.param.label; });

TEST(Paths, RootAndCacheVariableWinOverTheEnvironment) {
    const EnvironmentScope env({{"HOME", std::nullopt}, {"ORBICLAST_CACHE_DIR", "/srv/cache"}});
    Paths::setRoot("/games/orbiclast");
    EXPECT_EQ(Paths::configDir(), "/games/orbiclast/data");  // the layout of earlier versions
    EXPECT_EQ(Paths::dataDir(), "/games/orbiclast/data");
    EXPECT_EQ(Paths::stateDir(), "/games/orbiclast/state");
    EXPECT_EQ(Paths::cacheDir(), "/srv/cache");
    Paths::reset();
}

// An account with no home anywhere: nothing may be named, and the game says what to set.
TEST(Paths, WithoutAnyHomeTheFoldersAreUnavailable) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to become an account with no home";
    test::TempDir dir;
    const std::string output = dir.file("output.txt");
    test::writeBytes(output, "");
    std::filesystem::permissions(output, std::filesystem::perms(0666));
    const test::ChildResult child = test::runInChild([&] {
        ::unsetenv("HOME");
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                              "XDG_CACHE_HOME", "ORBICLAST_CACHE_DIR"})
            ::unsetenv(v);
        // A user id with no entry in the password database.
        if (::setgid(64999) != 0 || ::setuid(64999) != 0) return 10;
        if (::getpwuid(64999) != nullptr) return 11;
        Paths::reset();
        if (!Paths::configDir().empty() || !Paths::dataDir().empty() ||
            !Paths::stateDir().empty() || !Paths::cacheDir().empty())
            return 1;
        const std::string why = Paths::unavailable();
        if (why.find("HOME") == std::string::npos || why.find("--data-dir") == std::string::npos)
            return 2;
        const int fd = ::open(output.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) return 13;
        ::execl(ORBICLAST_BINARY, ORBICLAST_BINARY, "--headless", "--frames", "1", nullptr);
        return 12;
    });
    ASSERT_TRUE(child.finished) << "signal " << child.signal;
    EXPECT_EQ(child.exitCode, 1) << "the game refuses to start";
    EXPECT_NE(test::readBytes(output).find("no home folder for the game's files"),
              std::string::npos)
        << test::readBytes(output);
}

}  // namespace
}  // namespace orbiclast
