#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

// One value of the wrong type costs that setting, not the unlocks beside it.
TEST(MenuRun, AWrongTypedSettingKeepsTheUnlocks) {
    test::TempDir dir;
    const std::string data = dir.path().string() + "/data";
    std::filesystem::create_directories(data);
    const std::string original = R"({"allowed_planets":"[2,5,9]","ui_scale":120})";
    std::ofstream(data + "/settings.json") << original;
    GameRun run;
    const auto dump = runWith(dir, "off", "", 2, &run);
    EXPECT_EQ(dump["menu"]["allowedPlanets"], nlohmann::json::parse("[2,5,9]"));
    EXPECT_EQ(dump["menu"]["comfort"]["uiScale"], 100);
    EXPECT_NE(run.output.find("\"ui_scale\" (number)"), std::string::npos) << run.output;
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.json.damaged-", 0) == 0) copies.push_back(entry.path().string());
    }
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readFile(copies[0]), original);
}

// Settings of an earlier version, in the data folder, are found in the config folder after the
// first start; the data folder keeps the rest.
TEST(MenuRun, SettingsMoveFromTheDataFolderToTheConfigFolder) {
    test::TempDir dir;
    const std::string d = dir.path().string();
    std::filesystem::create_directories(d + "/share/orbiclast");
    std::ofstream(d + "/share/orbiclast/settings.json") << R"({"allowed_planets":"[2,6]"})";
    const std::string env = "HOME=" + d + "/home XDG_CONFIG_HOME=" + d +
                            "/config XDG_DATA_HOME=" + d + "/share XDG_STATE_HOME=" + d + "/state";
    const GameRun r =
        test::runGameWith(env, "--headless --frames 2 --ads off --dump-state " + d + "/dump.json");
    ASSERT_EQ(r.status, 0) << r.output;
    const auto dump = nlohmann::json::parse(readFile(d + "/dump.json"), nullptr, false);
    EXPECT_EQ(dump["menu"]["allowedPlanets"], nlohmann::json::parse("[2,6]"));
    const auto moved =
        nlohmann::json::parse(readFile(d + "/config/orbiclast/settings.json"), nullptr, false);
    EXPECT_EQ(moved.value("allowed_planets", ""), "[2,6]") << moved;
    EXPECT_FALSE(std::filesystem::exists(d + "/share/orbiclast/settings.json"));
    EXPECT_TRUE(std::filesystem::exists(d + "/share/orbiclast/analytics.jsonl"));
    EXPECT_FALSE(std::filesystem::exists(d + "/home"));
}

}  // namespace
}  // namespace orbiclast
