#include "support/TestContext.h"

#include <gtest/gtest.h>

#include "platform/ClipRecorder.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "state/GameInstance.h"

namespace orbiclast::test {
namespace {

void restoreGameInstance() {
    // The instance itself lives on (the game hands out references to it); its fields go
    // back to what a new one holds.
    const GameInstance fresh;
    GameInstance& game = GameInstance::getInstance();
    game.selectedPlanet = fresh.selectedPlanet;
    game.countries = fresh.countries;
    game.version = fresh.version;
    game.quality = fresh.quality;
    game.isSkull = fresh.isSkull;
    game.planetBgSceneMode = fresh.planetBgSceneMode;
}

class RestoreBeforeEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { restoreGlobalState(); }
    // Also after, so that nothing a test installed (a scripted service holding a scene's
    // objects) outlives it.
    void OnTestEnd(const ::testing::TestInfo&) override { restoreGlobalState(); }
};

}  // namespace

void restoreGlobalState() {
    restoreGameInstance();
    Services::reset();
    Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    ClipRecorder::reset();
    Paths::reset();
}

void installTestContext() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new RestoreBeforeEachTest);
}

}  // namespace orbiclast::test
