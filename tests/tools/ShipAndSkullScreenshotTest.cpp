// The ship and the skull as the player sees them: whole game runs in a window (under the test
// command's Xvfb), compared with a run in which nothing was sent.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameRun.h"
#include "platform/Files.h"
#include "platform/Texture.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

struct Shot {
    std::shared_ptr<Texture2D> picture;
    nlohmann::json state;
};

// Runs `frames` frames of 0.2 s with `script` (empty: none) and returns the last frame and the
// state dump.
Shot run(const test::TempDir& dir, const std::string& name, const std::string& script, int frames) {
    // 46 s of game time: without advertising the 30 s interstitial cannot cover the picture.
    std::string args = "--frames " + std::to_string(frames) + " --fixed-dt 0.2 --seed 7 --ads off" +
                       " --width " + std::to_string(kWidth) + " --height " +
                       std::to_string(kHeight) + " --data-dir " + dir.file(name) +
                       " --screenshot " + dir.file(name + ".png") + " --dump-state " +
                       dir.file(name + ".json");
    if (!script.empty()) {
        std::ofstream(dir.file(name + ".txt")) << script;
        args += " --script " + dir.file(name + ".txt");
    }
    const test::GameRun r = test::runGame(args);
    EXPECT_EQ(r.status, 0) << r.output;
    Shot shot;
    const FileRead png = Files::read(dir.file(name + ".png"));
    shot.picture =
        Texture2D::decodeImage(std::vector<uint8_t>(png.content.begin(), png.content.end()));
    const FileRead state = Files::read(dir.file(name + ".json"));
    if (state.ok) shot.state = nlohmann::json::parse(state.content, nullptr, false);
    return shot;
}

float luminance(const glm::vec4& c) {
    return 0.3f * c.x + 0.59f * c.y + 0.11f * c.z;
}

class ShipAndSkullScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (the test command starts Xvfb)";
    }
    test::TempDir dir;
};

TEST_F(ShipAndSkullScreenshotTest, TheShipBurnsARingAndTheSkullReplacesThePlanet) {
    constexpr int kFrames = 230;  // the ship's flight and its whole turn at 2 degrees a frame
    const Shot plain = run(dir, "plain", "", kFrames);
    // The tap lies above the planet's centre: the ring runs along that latitude.
    const int tapRow = kHeight / 2 - 40;  // from the top
    const Shot ship = run(dir, "ship",
                          "2 select ALLIEN_SHIP\n5 press 330 " + std::to_string(tapRow) +
                              "\n6 release 330 " + std::to_string(tapRow) + "\n",
                          kFrames);
    const Shot skull =
        run(dir, "skull", "2 select SKULL\n5 press 320 170\n6 release 320 170\n", kFrames);
    ASSERT_TRUE(plain.picture && ship.picture && skull.picture);

    // The ship is gone after one turn and left its burn marks all the way round.
    EXPECT_TRUE(ship.state["attackers"].empty());
    size_t burns = 0;
    for (const auto& m : ship.state["markers"]) burns += m["kind"] == "ship";
    EXPECT_GT(burns, 20u);
    // Where the picture changed most, row by row over the planet, is near the ring's latitude.
    int worstRow = -1;
    float worst = 0.0f;
    for (int y = 40; y < kHeight - 80; ++y) {  // between the buttons and the tool bar
        float change = 0.0f;
        for (int x = kWidth / 2 - 120; x < kWidth / 2 + 120; ++x) {
            const glm::vec4 a = plain.picture->getPixel(x, y);
            const glm::vec4 b = ship.picture->getPixel(x, y);
            change += std::abs(luminance(a) - luminance(b));
        }
        if (change > worst) {
            worst = change;
            worstRow = kHeight - 1 - y;  // image rows count from the bottom
        }
    }
    // The ring's edge, which lies farther out on a larger planet: within 50 of 360 rows.
    EXPECT_NEAR(worstRow, tapRow, 50) << "the most changed row";

    // The skull: the planet's disc is broken by the skull's dark outline, sockets and mouth.
    EXPECT_TRUE(skull.state["isSkull"].get<bool>());
    int disc = 0;
    int nowDark = 0;
    for (int y = 60; y < kHeight - 100; ++y) {
        for (int x = kWidth / 2 - 110; x < kWidth / 2 + 110; ++x) {
            if (luminance(plain.picture->getPixel(x, y)) < 0.1f) continue;
            ++disc;
            nowDark += luminance(skull.picture->getPixel(x, y)) < 0.05f;
        }
    }
    ASSERT_GT(disc, 10000);
    EXPECT_GT(static_cast<float>(nowDark) / static_cast<float>(disc), 0.08f);
}

}  // namespace
}  // namespace orbiclast
