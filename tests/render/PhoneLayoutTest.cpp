#include <memory>
#include <nlohmann/json.hpp>

#include "assets/GameAssets.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Services.h"
#include "render/RenderFixture.h"
#include "scenes/GameScene.h"
#include "scenes/StateDump.h"
#include "state/GameInstance.h"
#include "support/ScriptedInput.h"

namespace orbiclast {
namespace {

// The game as a phone held upright shows it: 390 x 844.
class PhoneLayout : public test::RenderFixture {
protected:
    static constexpr int kPhoneWidth = 390;
    static constexpr int kPhoneHeight = 844;

    glm::ivec2 windowSize() const override { return {kPhoneWidth, kPhoneHeight}; }

    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GameInstance& game = GameInstance::getInstance();
        game.quality = "high";
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = 2;
        Services::setAnalytics(std::make_shared<RecordingAnalytics>());
        input = std::make_unique<test::ScriptedInput>(ts.engine(), kPhoneWidth, kPhoneHeight);
        static const std::shared_ptr<GameAssets> shared = GameAssets::loadSmall();
        buildGameScene(ts.scene(), *shared);
    }

    void TearDown() override {
        input.reset();
        Services::reset();
        RenderFixture::TearDown();
    }

    // A dumped box (top-left origin) as a bottom-left pixel box: x, y, w, h.
    static glm::ivec4 pixelBox(const nlohmann::json& rect) {
        const int h = rect[3];
        return {rect[0].get<int>(), kPhoneHeight - rect[1].get<int>() - h, rect[2].get<int>(), h};
    }

    std::unique_ptr<test::ScriptedInput> input;
};

TEST_F(PhoneLayout, ToolsAndLabelsAreDrawnWhereTheDumpSaysAndThePlanetFitsTheWidth) {
    const auto shot = frames(4);
    keep(*shot, "390x844");
    const nlohmann::json ui = nlohmann::json::parse(dumpGameState(ts.scene()))["ui"];
    int tools = 0;
    float toolTop = 0;
    float controlsBottom = kPhoneHeight;
    for (const auto& item : ui["items"]) {
        if (item["kind"] != "button") continue;
        const std::string name = item["name"];
        const glm::ivec4 b = pixelBox(item["rect"]);
        // The button's own panel shows just inside its corner, so it is drawn on the screen.
        const glm::vec4 corner = shot->getPixel(b.x + 2, b.y + 2);
        const bool panel = brightness(corner) < 0.2f;
        const bool selected = corner.x > 0.8f && corner.z < 0.3f;
        EXPECT_TRUE(panel || selected) << name;
        // Its words are drawn: bright text pixels inside the box (too few when the text is
        // shrunk to a few pixels or the label falls outside).
        int bright = 0;
        for (int y = b.y; y < b.y + b.w; ++y) {
            for (int x = b.x; x < b.x + b.z; ++x) {
                const glm::vec4 c = shot->getPixel(x, y);
                if (c.x > 0.75f && c.y > 0.75f && c.z > 0.75f) ++bright;
            }
        }
        EXPECT_GT(bright, 20) << name << " shows no legible label";
        if (b.y < kPhoneHeight / 2) {
            ++tools;
            toolTop = std::max(toolTop, static_cast<float>(b.y + b.w));
        } else {
            controlsBottom = std::min(controlsBottom, static_cast<float>(b.y));
        }
    }
    EXPECT_EQ(tools, 10);
    // The planet: a run of lit pixels through the middle of the free space that starts and
    // ends inside the screen, between the rows of controls.
    const int midY = static_cast<int>((toolTop + controlsBottom) * 0.5f);
    int first = -1;
    int last = -1;
    for (int x = 0; x < kPhoneWidth; ++x) {
        if (brightness(shot->getPixel(x, midY)) > 0.12f) {
            if (first < 0) first = x;
            last = x;
        }
    }
    ASSERT_GE(first, 0) << "no planet across the middle";
    EXPECT_GT(first, 2);
    EXPECT_LT(last, kPhoneWidth - 3);
    EXPECT_GT(last - first, kPhoneWidth / 2) << "the planet is far smaller than the width";
    int column = 0;
    for (int y = 0; y < kPhoneHeight; ++y) {
        const glm::vec4 c = shot->getPixel((first + last) / 2, y);
        if (brightness(c) > 0.12f && y > toolTop && y < controlsBottom) ++column;
    }
    EXPECT_GT(column, kPhoneWidth / 2);
}

}  // namespace
}  // namespace orbiclast
