#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "GameRun.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

using test::GameRun;
using test::runGame;

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Runs the game headless on `dir` with a replay script and returns its state dump.
nlohmann::json runWith(const test::TempDir& dir, const std::string& ads, const std::string& script,
                       int frames, GameRun* run = nullptr) {
    const std::string d = dir.path().string();
    std::ofstream(d + "/script.txt") << script;
    const GameRun r = runGame("--headless --fixed-dt 0.05 --frames " + std::to_string(frames) +
                              " --ads " + ads + " --data-dir " + d + " --script " + d +
                              "/script.txt --dump-state " + d + "/dump.json");
    if (run) *run = r;
    EXPECT_EQ(r.status, 0) << r.output;
    return nlohmann::json::parse(readFile(d + "/dump.json"), nullptr, false);
}

std::vector<bool> locks(const nlohmann::json& dump) {
    std::vector<bool> out;
    for (const auto& b : dump["menu"]["buttons"]) out.push_back(b["locked"].get<bool>());
    return out;
}

TEST(MenuRun, AnUnlockIsStillThereInTheNextRun) {
    test::TempDir dir;
    // With advertising off every request grants its planet at once.
    const auto first = runWith(dir, "off", "2 click Planets\n4 click Planet 7\n", 8);
    EXPECT_EQ(first["menu"]["allowedPlanets"], nlohmann::json::parse("[2,7]"));
    EXPECT_EQ(first["planet"]["index"], 7);
    EXPECT_EQ(first["ads"]["initialized"], false);
    EXPECT_EQ(first["ads"]["rewarded"]["missed"], 1);
    EXPECT_EQ(first["ads"]["rewarded"]["planetToUnlock"], 7);
    EXPECT_TRUE(first["ads"]["showing"].is_null());

    const auto second = runWith(dir, "off", "", 2);
    EXPECT_EQ(second["menu"]["allowedPlanets"], nlohmann::json::parse("[2,7]"));
    const auto l = locks(second);
    ASSERT_EQ(l.size(), 13u);
    for (size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i], i != 2 && i != 7) << i;
    EXPECT_EQ(second["menu"]["opened"], false);
    EXPECT_EQ(second["menu"]["qualityText"], "Quality: HIGH");
}

TEST(MenuRun, NormalAdvertisingShowsTheVideoBeforeTheUnlock) {
    test::TempDir dir;
    // At 0.05 s a frame: loads are done by frame 40; the video is on screen from frame 42.
    const auto showing = runWith(dir, "normal", "40 click Planets\n41 click Planet 4\n", 50);
    EXPECT_EQ(showing["ads"]["initialized"], true);
    EXPECT_EQ(showing["ads"]["rewarded"]["ready"], true);
    EXPECT_EQ(showing["ads"]["showing"], "rewardedVideo");
    EXPECT_EQ(showing["menu"]["allowedPlanets"], nlohmann::json::parse("[2]"));

    const auto closed =
        runWith(dir, "normal", "40 click Planets\n41 click Planet 4\n210 click Close ad\n", 215);
    EXPECT_TRUE(closed["ads"]["showing"].is_null());
    EXPECT_EQ(closed["menu"]["allowedPlanets"], nlohmann::json::parse("[2,4]"));
    EXPECT_EQ(closed["planet"]["index"], 4);
}

TEST(MenuRun, ADamagedStoredValueIsKeptUntilTheNextUnlock) {
    test::TempDir dir;
    const std::string data = dir.path().string() + "/data";
    std::filesystem::create_directories(data);
    std::ofstream(data + "/settings.json") << R"({"allowed_planets":"[1,\"a\",99]"})";
    GameRun run;
    const auto first = runWith(dir, "off", "", 2, &run);
    EXPECT_EQ(first["menu"]["allowedPlanets"], nlohmann::json::parse("[1,2]"));
    EXPECT_NE(run.output.find("allowed_planets value is damaged"), std::string::npos) << run.output;
    EXPECT_NE(readFile(data + "/settings.json").find(R"([1,\"a\",99])"), std::string::npos);

    const auto second = runWith(dir, "no-fill", "2 click Planets\n3 click Planet 3\n", 6);
    EXPECT_EQ(second["menu"]["allowedPlanets"], nlohmann::json::parse("[1,2,3]"));
    EXPECT_NE(readFile(data + "/settings.json").find(R"("allowed_planets":"[1,2,3]")"),
              std::string::npos);
}

}  // namespace
}  // namespace orbiclast
