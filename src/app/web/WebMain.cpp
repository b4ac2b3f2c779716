// The browser's start: the same game as the desktop's, with the page's backends (canvas and
// input, WebGL 2, the browser's frame loop). Work that runs on threads on the desktop runs on
// the page's workers. Until the assets are made the loading screen is shown.

#include <emscripten/emscripten.h>

#include <chrono>
#include <future>
#include <memory>

#include "app/InputBridge.h"
#include "content/AssetLoader.h"
#include "content/GameAssets.h"
#include "content/GameScene.h"
#include "content/LoadingScreen.h"
#include "content/SoundLibrary.h"
#include "content/StartupAssets.h"
#include "countries/CountryFinder.h"
#include "orbiclast/Version.h"
#include "platform/Audio.h"
#include "platform/ClipRecorder.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/SimulatedAdvertising.h"
#include "platform/SimulatedAudioBackend.h"
#include "platform/gl/GlRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebShareTargets.h"
#include "platform/web/WebWindow.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

// Everything the frames use; it lives as long as the page.
struct WebGame {
    Engine engine;
    InputState input;
    InputBridge bridge{input};
    std::unique_ptr<WebWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::shared_ptr<SettingsStore> settings;
    // What the first frame shows first; the other planets follow on the workers.
    std::shared_ptr<StartupAssets> assets;
    bool playing = false;
    int64_t frame = 0;
};

WebGame* theGame = nullptr;

// The page reads how far the game has come: frames drawn by the game scene.
void announceFrame(int64_t frame) {
    MAIN_THREAD_EM_ASM({ Module["orbiclastFrames"] = $0; }, static_cast<double>(frame));
}

void showFailure(const std::string& message) {
    Log::error(message);
    EM_ASM(
        {
            if (Module['orbiclastFailed']) Module['orbiclastFailed'](UTF8ToString($0));
        },
        message.c_str());
}

bool runFrame(WebGame& g, float dt) {
    if (g.window->hidden()) return true;
    if (!g.playing && g.assets->ready()) {
        GameContent::setAssets(g.assets->take());
        GameInstance::getInstance();
        g.engine.scene().load(kGameSceneName);
        addAssetDelivery(g.engine.scene(), g.assets);
        g.playing = true;
    }
    g.engine.frame(std::min(dt, 0.1f));
    if (const std::string broken = g.renderer->programFailure(); !broken.empty()) {
        showFailure("the game stops: its shader program '" + broken + "' could not be built");
        return false;
    }
    if (g.playing) announceFrame(++g.frame);
    return true;
}

int startWebGame() {
    Log::setStderrLevel(LogLevel::Warning);
    Paths::setRoot("/orbiclast");
    if (const std::string why = Paths::unavailable(); !why.empty()) {
        showFailure(why);
        return 1;
    }
    Log::info(std::string("Orbiclast ") + kApplicationVersion + " starting in the browser");
    registerScenes();
    auto* g = theGame = new WebGame();
    g->settings = std::make_shared<SettingsStore>(SettingsStore::defaultPath());
    Services::setSettings(g->settings);
    Services::setAdvertising(
        std::make_shared<SimulatedAdvertising>(SimulatedAdvertising::Mode::Normal));
    Audio::setBackend(std::make_unique<SimulatedAudioBackend>());
    ShareTargets::set(std::make_shared<WebShareTargets>(ClipRecorder::kSeconds));
    Audio::loadSettings(*g->settings);

    g->window = WebWindow::open();
    if (!g->window) {
        showFailure("this browser cannot show the game: it needs WebGL 2");
        return 1;
    }
    const glm::ivec2 size = g->window->drawableSize();
    g->input.setScreenSize(size.x, size.y);
    Input::setCurrent(&g->input);
    g->renderer = std::make_unique<GlRenderer>(GlRenderer::Settings{});
    if (!g->renderer->init()) {
        showFailure("the game's renderer could not start (cause above)");
        return 1;
    }

    Engine& engine = g->engine;
    engine.setInputHook([g] {
        g->input.beginFrame();
        g->window->pollEvents(&g->bridge);
        claimUiPresses(g->engine.scene(), g->input);
    });
    engine.setRenderHook([g] { g->renderer->render(g->engine.scene()); });

    CountryFinder::prefetchDocuments();
    g->assets = std::make_shared<StartupAssets>();
    buildLoadingScreen(engine.scene(), [g] { return g->assets->progress(); });
    WebLoop::start([g](float dt) { return runFrame(*g, dt); });
    return 0;
}

}  // namespace
}  // namespace orbiclast

// Presses a control by its name or label as a replay's click does, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int orbiclastPress(const char* name) {
    using orbiclast::theGame;
    return theGame && orbiclast::Ui::pressButton(theGame->engine.scene(), name) ? 1 : 0;
}

int main() {
    return orbiclast::startWebGame();
}
