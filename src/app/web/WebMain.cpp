// The browser's start: the same game as the desktop's, with the page's backends (canvas and
// input, WebGL 2, Web Audio, the browser's storage and frame loop). The page's address holds
// the desktop's command-line flags (see PageQuery.h). The start runs in steps the browser
// calls back: the replay script is fetched, the saved files are read in from the browser's
// storage, then the loading screen shows until the assets are made on the page's workers.

#include <emscripten/emscripten.h>

#include <cctype>
#include <chrono>
#include <future>
#include <memory>
#include <optional>

#include "app/GameReplay.h"
#include "app/InputBridge.h"
#include "app/PageQuery.h"
#include "app/ReplayScript.h"
#include "assets/AssetLoader.h"
#include "assets/GameAssets.h"
#include "assets/SoundLibrary.h"
#include "assets/StartupAssets.h"
#include "countries/CountryFinder.h"
#include "orbiclast/Version.h"
#include "platform/Audio.h"
#include "platform/ClipRecorder.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/SimulatedAdvertising.h"
#include "platform/gl/GlRenderer.h"
#include "platform/ui/Ui.h"
#include "platform/web/WebAudioBackend.h"
#include "platform/web/WebLoop.h"
#include "platform/web/WebShareTargets.h"
#include "platform/web/WebStorage.h"
#include "platform/web/WebWindow.h"
#include "scenes/GameScene.h"
#include "scenes/StateDump.h"
#include "session/HistorySaver.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "ui/LoadingScreen.h"

namespace orbiclast {
namespace {

// The desktop keeps the quality for one run; the page keeps the player's choice across visits.
constexpr const char* kQualityKey = "web.quality";

// Everything the frames use; it lives as long as the page.
struct WebGame {
    PageOptions page;
    std::optional<ReplayScript> script;
    ReplayTargets targets;
    Engine engine;
    InputState input;
    InputBridge bridge{input};
    std::unique_ptr<WebWindow> window;
    std::unique_ptr<GlRenderer> renderer;
    std::shared_ptr<SettingsStore> settings;
    // What the first frame shows first; the other planets follow on the workers.
    std::shared_ptr<StartupAssets> assets;
    bool playing = false;
    bool assetsComplete = false;
    // Game frames begun; a replay's frames count from the first.
    int64_t frame = 0;
    // Frames to run; 0 until the page is closed.
    int64_t frames = 0;
    std::string savedQuality;
    std::string failure;
};

WebGame* theGame = nullptr;

// The page reads how far the game has come: frames drawn by the game scene.
void announceFrame(int64_t frame) {
    MAIN_THREAD_EM_ASM({ Module["orbiclastFrames"] = $0; }, static_cast<double>(frame));
}

// The run cannot go on: the page says why instead of showing a blank canvas.
void showFailure(const std::string& message) {
    Log::error(message);
    std::string sentence = message;
    if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(sentence[0]));
    EM_ASM(
        {
            if (Module['orbiclastFailed']) Module['orbiclastFailed'](UTF8ToString($0));
        },
        sentence.c_str());
}

// Something the player should know while the game goes on.
void showNotice(const std::string& message) {
    Log::warning(message);
    EM_ASM(
        {
            if (Module['orbiclastNotice']) Module['orbiclastNotice'](UTF8ToString($0));
        },
        message.c_str());
}

std::string storageMessage(WebStorage::Problem problem) {
    switch (problem) {
        case WebStorage::Problem::Refused:
            return "This browser keeps no storage for this page (a private window, or site data "
                   "turned off): the game runs, but settings, unlocks and strikes are not kept.";
        case WebStorage::Problem::Full:
            return "The browser's storage for this page is full: the game goes on, but nothing "
                   "more is saved.";
        case WebStorage::Problem::Failed:
            break;
    }
    return "The browser's storage failed: the game goes on, but nothing more is saved.";
}

// The state dump as the page's text, in <pre id="orbiclast-dump">.
void writeDumpElement(const std::string& dump) {
    EM_ASM(
        {
            var pre = document.getElementById('orbiclast-dump');
            if (!pre) {
                pre = document.createElement('pre');
                pre.id = 'orbiclast-dump';
                pre.style.display = 'none';
                document.body.appendChild(pre);
            }
            pre.textContent = UTF8ToString($0);
        },
        dump.c_str());
}

// The run's end (its last frame, or a replay that failed): what a desktop run does at exit.
void finish(WebGame& g) {
    if (g.page.dump) writeDumpElement(dumpGameState(g.engine.scene()));
    if (StrikeHistory* history = g.engine.scene().findObjectOfType<StrikeHistory>()) {
        if (history->unsaved()) history->saveNow();
    }
    g.settings->save();
    WebStorage::flush();
    EM_ASM({ Module['orbiclastStopped'] = true; });
}

// The quality the player picked in the settings, kept for the next visit.
void keepQuality(WebGame& g) {
    const std::string& quality = GameInstance::getInstance().quality;
    if (quality == g.savedQuality) return;
    g.savedQuality = quality;
    g.settings->set(kQualityKey, quality);
    g.settings->save();
}

void startPlaying(WebGame& g) {
    GameContent::setAssets(g.assets->take());
    GameInstance& game = GameInstance::getInstance();
    const std::optional<std::string> saved = g.settings->get(kQualityKey);
    game.quality = g.page.qualityGiven || !saved ? g.page.options.quality : *saved;
    // Only the player's own choice is kept, not one the address made.
    g.savedQuality = game.quality;
    game.selectedPlanet->index = g.page.options.planet;
    g.engine.scene().load(kGameSceneName);
    addAssetDelivery(g.engine.scene(), g.assets);
    g.playing = true;
}

bool runFrame(WebGame& g, float dt) {
    if (g.window->hidden()) return true;
    if (!g.playing && g.assets->ready()) startPlaying(g);
    const AppOptions& options = g.page.options;
    g.engine.frame(g.playing && options.fixedDtGiven ? static_cast<float>(options.fixedDt)
                                                     : std::min(dt, 0.1f));
    if (const std::string broken = g.renderer->programFailure(); !broken.empty()) {
        showFailure("the game stops: its shader program '" + broken + "' could not be built");
        return false;
    }
    if (!g.failure.empty()) {
        showFailure(g.failure);
        finish(g);
        return false;
    }
    if (!g.playing) return true;
    if (!g.assetsComplete && g.assets->complete()) {
        // Everything is made, and the asset cache written for the next visit's start.
        g.assetsComplete = true;
        EM_ASM({ Module['orbiclastAssetsComplete'] = true; });
    }
    keepQuality(g);
    announceFrame(g.frame);
    if (g.frames > 0 && g.frame >= g.frames) {
        finish(g);
        return false;
    }
    return true;
}

void startGame(WebGame* g) {
    registerScenes(Paths::dataDir() + "/" + std::string(HistorySaver::kHistoryFile));
    g->settings = std::make_shared<SettingsStore>(SettingsStore::defaultPath());
    Services::setSettings(g->settings);
    Services::setAdvertising(std::make_shared<SimulatedAdvertising>(
        SimulatedAdvertising::modeFromName(g->page.options.ads)
            .value_or(SimulatedAdvertising::Mode::Normal)));
    Audio::setBackend(std::make_unique<WebAudioBackend>());
    ShareTargets::set(std::make_shared<WebShareTargets>(ClipRecorder::kSeconds));
    Audio::loadSettings(*g->settings);

    g->window = WebWindow::open();
    if (!g->window) {
        showFailure(
            "This browser cannot show the game: it needs WebGL 2, which is missing or "
            "turned off here.");
        return;
    }
    const glm::ivec2 size = g->window->drawableSize();
    g->input.setScreenSize(size.x, size.y);
    Input::setCurrent(&g->input);
    g->renderer = std::make_unique<GlRenderer>(GlRenderer::Settings{});
    if (!g->renderer->init()) {
        showFailure("the game's renderer could not start (cause above)");
        return;
    }

    g->targets = gameReplayTargets(g->engine);
    g->frames = g->page.options.frames;
    if (!g->page.options.framesGiven && g->script) g->frames = g->script->lastFrame() + 1;
    Engine& engine = g->engine;
    engine.setInputHook([g] {
        g->input.beginFrame();
        g->window->pollEvents(&g->bridge);
        if (g->playing) {
            if (g->script && g->failure.empty()) {
                g->failure = g->script->apply(g->frame, g->input, g->targets);
            }
            ++g->frame;
        }
        claimUiPresses(g->engine.scene(), g->input);
    });
    engine.setRenderHook([g] { g->renderer->render(g->engine.scene()); });

    g->assets = std::make_shared<StartupAssets>();
    // Waiting for every planet's picture would freeze the tab for up to seconds on two cores.
    g->assets->setMenuPicturesWait(false);
    buildLoadingScreen(engine.scene(), [g] { return g->assets->progress(); });
    WebLoop::start([g](float dt) { return runFrame(*g, dt); });
}

// The saved files come first: the settings and the history are read at the start.
void mountStorage(WebGame* g) {
    Files::setWriteListener([](const std::string&) { WebStorage::changed(); });
    WebStorage::mount(
        "/orbiclast", [g] { startGame(g); },
        [](WebStorage::Problem problem) { showNotice(storageMessage(problem)); });
}

void scriptFetched(unsigned, void* data, void* bytes, unsigned size) {
    auto* g = static_cast<WebGame*>(data);
    ReplayScriptResult parsed = ReplayScript::parse(
        std::string_view(static_cast<const char*>(bytes), size), g->page.options.script);
    if (!parsed) {
        showFailure("the replay script is wrong: " + parsed.error);
        return;
    }
    g->script = std::move(*parsed.script);
    mountStorage(g);
}

void scriptFailed(unsigned, void* data, int status, const char* statusText) {
    auto* g = static_cast<WebGame*>(data);
    showFailure("cannot fetch the replay script " + g->page.options.script + ": " +
                (status > 0 ? "HTTP " + std::to_string(status) + " " + statusText
                            : std::string("the request failed")));
}

int startWebGame() {
    Log::setStderrLevel(LogLevel::Warning);
    Paths::setRoot("/orbiclast");
    if (const std::string why = Paths::unavailable(); !why.empty()) {
        showFailure(why);
        return 1;
    }
    Log::info(std::string("Orbiclast ") + kApplicationVersion + " starting in the browser");
    PageQueryResult query = parsePageQuery(emscripten_run_script_string("location.search"));
    if (!query.page) {
        showFailure(query.error);
        return 1;
    }
    auto* g = theGame = new WebGame();
    g->page = std::move(*query.page);
    if (g->page.options.seed) Random::seed(*g->page.options.seed);
    EM_ASM({
        window['orbiclastDump'] = function() {
            return UTF8ToString(_orbiclastDumpState());
        };
    });
    // The country outlines come with the page's data, not from the storage: their parsing
    // runs while the storage is read, so the game scene's start need not wait for it.
    CountryFinder::prefetchDocuments();
    if (g->page.options.script.empty()) {
        mountStorage(g);
    } else {
        emscripten_async_wget2_data(g->page.options.script.c_str(), "GET", "", g, true,
                                    scriptFetched, scriptFailed, nullptr);
    }
    return 0;
}

}  // namespace
}  // namespace orbiclast

// window.orbiclastDump(): the state dump at any moment ("{}" before the game has started).
extern "C" EMSCRIPTEN_KEEPALIVE const char* orbiclastDumpState() {
    static std::string dump;
    orbiclast::WebGame* g = orbiclast::theGame;
    dump = g && g->playing ? orbiclast::dumpGameState(g->engine.scene()) : "{}";
    return dump.c_str();
}

// Presses a control by its name or label as a replay's click does, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE int orbiclastPress(const char* name) {
    using orbiclast::theGame;
    return theGame && orbiclast::Ui::pressButton(theGame->engine.scene(), name) ? 1 : 0;
}

int main() {
    return orbiclast::startWebGame();
}
