#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "assets/GameAssets.h"
#include "platform/Input.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"
#include "support/TestScene.h"

namespace orbiclast::test {

// The real game scene, headless, with small generated assets, scripted input and recorded
// analytics. The scene starts (and makes its start-up reload) in the first step.
class GameSceneFixture : public ::testing::Test {
protected:
    static const GameAssets& assets() {
        static const std::shared_ptr<GameAssets> shared = GameAssets::loadSmall();
        return *shared;
    }

    void SetUp() override {
        GameInstance& game = GameInstance::getInstance();
        game.quality = startQuality;
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = 2;
        game.isSkull = false;
        analytics = std::make_shared<RecordingAnalytics>();
        Services::setAnalytics(analytics);
        Screen::setSize(1280, 720);
        input.setScreenSize(1280, 720);
        Input::setCurrent(&input);
        t.engine().setInputHook([this] {
            input.beginFrame();
            if (feed) feed(input);
            feed = nullptr;
        });
        buildGameScene(t.scene(), assets(), historyPath);
        t.step();
    }

    void TearDown() override { Input::setCurrent(nullptr); }

    // Runs one frame with `events` fed at its input stage.
    void frameWith(std::function<void(InputState&)> events) {
        feed = std::move(events);
        t.step();
    }

    std::string startQuality = "high";
    // Where the scene's strike history is saved (empty: nowhere); set before SetUp.
    std::string historyPath;
    TestScene t{1.0f / 60.0f};
    InputState input;
    std::function<void(InputState&)> feed;
    std::shared_ptr<RecordingAnalytics> analytics;
};

}  // namespace orbiclast::test
