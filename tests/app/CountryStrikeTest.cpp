#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempDir.h"

namespace orbiclast {
namespace {

// A rocket tapped on India in the default view, through the game as a player runs it: the
// dump shows India charged with one hit, on the board's first row with the full bar.
TEST(CountryStrike, ARocketOnIndiaChargesIndia) {
    test::TempDir dir;
    const std::string script = (dir.path() / "india.txt").string();
    std::ofstream(script) << "0 key 3\n5 press 535 245\n6 release 535 245\n";
    const std::string dump = (dir.path() / "state.json").string();
    const std::string command = std::string("ORBICLAST_CACHE_DIR=") + ORBICLAST_TEST_CACHE + " " +
                                ORBICLAST_BINARY + " --headless --frames 240 --script " + script +
                                " --data-dir " + dir.path().string() + " --dump-state " + dump +
                                " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(dump);
    const nlohmann::json state = nlohmann::json::parse(in);
    ASSERT_EQ(state["countries"].size(), 1u) << state.dump();
    EXPECT_EQ(state["countries"][0]["name"], "India");
    EXPECT_EQ(state["countries"][0]["hit"], 1);
    EXPECT_GT(state["countries"][0]["dead"].get<int64_t>(), 10000000);
    ASSERT_EQ(state["board"].size(), 1u);
    EXPECT_EQ(state["board"][0]["name"], "India");
    EXPECT_EQ(state["board"][0]["y"], -50.0);
    EXPECT_EQ(state["board"][0]["barWidth"], 350.0);
    EXPECT_EQ(state["map"]["countries"].get<int>(), 241);
    EXPECT_EQ(state["lastHits"][0]["tool"], "ROCKET");
}

}  // namespace
}  // namespace orbiclast
