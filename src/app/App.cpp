#include "app/App.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "app/GameReplay.h"
#include "app/InputBridge.h"
#include "app/ReplayScript.h"
#include "assets/AppIcon.h"
#include "assets/GameAssets.h"
#include "assets/SoundLibrary.h"
#include "assets/StartupAssets.h"
#include "assets/ToolList.h"
#include "countries/CountryFinder.h"
#include "orbiclast/Version.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/JsonlAnalytics.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/SimulatedAdvertising.h"
#include "platform/StopSignals.h"
#include "platform/Time.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/WindowBackend.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScene.h"
#include "scenes/StateDump.h"
#include "session/HistorySaver.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/StrikeRecipe.h"
#include "tools/EffectsController.h"
#include "ui/HistoryUi.h"
#include "ui/LoadingScreen.h"

namespace orbiclast {
namespace {

// The log echoes errors on stderr, so the player sees the reason too.
int fail(const std::string& message) {
    Log::error(message);
    return 1;
}

using StartClock = std::chrono::steady_clock;

// Makes (or reads from the cache) the planet textures, sprites, meshes and sounds, all before
// the game starts. In a window the loading screen shows the progress.
bool loadAssetsSerially(Engine& engine, bool withWindow) {
    AssetSettings settings;
    if (!withWindow) {
        GameContent::setAssets(GameAssets::load(settings));
        return GameContent::assets() != nullptr;
    }
    std::atomic<float> progress{0.0f};
    auto sounds = std::async(std::launch::async, [] { return SoundLibrary::load(); });
    auto images = std::async(std::launch::async, [&] {
        return AssetLoader::generate(
            settings, [&](float f) { progress.store(f, std::memory_order_relaxed); });
    });
    buildLoadingScreen(engine.scene(),
                       [&progress] { return progress.load(std::memory_order_relaxed); });
    using namespace std::chrono_literals;
    while (!engine.quitRequested() && !(images.wait_for(0ms) == std::future_status::ready &&
                                        sounds.wait_for(0ms) == std::future_status::ready)) {
        engine.frame(1.0f / 60.0f);
    }
    if (engine.quitRequested()) return false;
    GameContent::setAssets(GameAssets::from(images.get(), sounds.get()));
    return true;
}

// Shows the loading screen until the first frame's assets are there. The screen appears only
// when they take longer than a glance, and its frames are paced so that the workers keep the
// processors.
bool loadAssets(Engine& engine, StartupAssets& startup) {
    using namespace std::chrono_literals;
    auto waitUntil = [&startup](StartClock::time_point until) {
        while (!startup.ready() && StartClock::now() < until) std::this_thread::sleep_for(2ms);
    };
    waitUntil(StartClock::now() + 50ms);
    if (!startup.ready()) {
        buildLoadingScreen(engine.scene(), [&startup] { return startup.progress(); });
        auto next = StartClock::now();
        while (!engine.quitRequested() && !startup.ready()) {
            engine.frame(1.0f / 60.0f);
            next += 33ms;
            waitUntil(next);
        }
    }
    if (engine.quitRequested()) return false;
    GameContent::setAssets(startup.take());
    return true;
}

// Opening the sound device and the window can fork a helper (SDL starts dbus-launch when there
// is no session bus). A sanitizer's allocator is not safe to fork while other threads allocate,
// so those builds start the asset workers once the window is open.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kWorkersBeforeWindow = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kWorkersBeforeWindow = false;
#else
constexpr bool kWorkersBeforeWindow = true;
#endif
#else
constexpr bool kWorkersBeforeWindow = true;
#endif

// The old order, kept for the start-up benchmark: the window first, then every asset.
bool serialStartRequested() {
    const char* value = std::getenv("ORBICLAST_SERIAL_START");
    return value && *value && std::string(value) != "0";
}

// An output file goes into a folder that exists: a mistyped path is reported, not created.
std::string writeStateDump(const std::string& path, const Scene& scene) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        return "the folder " + folder.string() + " of " + path + " does not exist";
    }
    std::string error;
    if (Files::writeAtomically(path, dumpGameState(scene) + "\n", &error)) return {};
    return error.empty() ? "cannot write " + path : error;
}

}  // namespace

int runApp(const AppOptions& options) {
    const auto started = StartClock::now();
    StopSignals::install();
    Log::setStderrLevel(options.verbose ? LogLevel::Debug : LogLevel::Warning);
    if (!options.dataDir.empty()) Paths::setRoot(options.dataDir);
    if (const std::string why = Paths::unavailable(); !why.empty()) return fail(why);
    Log::openFile(Paths::ensure(Paths::stateDir()) + "/orbiclast.log");
    Log::info(std::string("Orbiclast ") + kApplicationVersion + " starting");

    // A bad script is found before anything starts, so a broken replay never half-runs.
    std::optional<ReplayScript> script;
    if (!options.script.empty()) {
        ReplayScriptResult loaded = ReplayScript::load(options.script);
        if (!loaded) return fail(loaded.error);
        script = std::move(*loaded.script);
    }

    // Like a script, a bad recipe stops the start before anything changes.
    if (!options.recipe.empty()) {
        std::string error;
        std::optional<StrikeRecipe> recipe = StrikeRecipe::load(options.recipe, error);
        if (!recipe) return fail(error);
        setStartupRecipe(std::move(*recipe));
    }

    // A folder the player named is the only one used: a wrong one stops the start.
    if (!options.assetsDir.empty()) Resources::setAssetsDir(options.assetsDir);
    if (std::string problem = Resources::checkExplicitAssetsDir(); !problem.empty()) {
        return fail("cannot start: " + problem);
    }
    registerScenes(Paths::dataDir() + "/" + std::string(HistorySaver::kHistoryFile));
    if (options.seed) Random::seed(*options.seed);
    Services::setAnalytics(
        std::make_shared<JsonlAnalytics>([] { return Time::realtimeSinceStartup(); }));

    SettingsStore::moveFromDataDir();
    auto settings = std::make_shared<SettingsStore>(SettingsStore::defaultPath());
    Services::setSettings(settings);
    Services::setAdvertising(
        std::make_shared<SimulatedAdvertising>(SimulatedAdvertising::modeFromName(options.ads)
                                                   .value_or(SimulatedAdvertising::Mode::Normal)));

    if (!options.exportSounds.empty()) {
        if (!exportSounds(options.exportSounds)) return fail("cannot export the sounds");
        Log::info("sounds written to " + options.exportSounds);
        return 0;
    }

    if (!Scene::hasBuilder(options.scene)) {
        std::string known;
        for (const std::string& name : Scene::builderNames()) known += " " + name;
        return fail("no scene named '" + options.scene + "'; known scenes:" + known);
    }

    // The assets are made while the sound device, the window and its renderer open; so are
    // the country documents the game scene reads first.
    if (!options.headless && options.scene == kGameSceneName) CountryFinder::prefetchDocuments();
    std::shared_ptr<StartupAssets> startup;
    const bool lazyStart = !options.headless && !serialStartRequested() && !GameContent::assets();
    if (lazyStart && kWorkersBeforeWindow) startup = std::make_shared<StartupAssets>();

    // Headless runs keep exact, silent time; a window gets the sound device when there is one.
    AudioBackendOptions audioOptions;
    audioOptions.useDevice = !options.headless;
    Audio::setBackend(createAudioBackend(audioOptions));
    Audio::loadSettings(*settings);

    Engine engine;
    InputState input;
    input.setScreenSize(options.width, options.height);
    Screen::setSize(options.width, options.height);
    Input::setCurrent(&input);

    std::unique_ptr<WindowBackend> window;
    // Ends before the window does, on every way out.
    struct FullscreenHandlers {
        ~FullscreenHandlers() { Screen::setFullscreenHandlers(nullptr, nullptr); }
    } fullscreenHandlers;
    InputBridge bridge(input);
    if (!options.headless) {
        WindowDef def;
        def.width = options.width;
        def.height = options.height;
        def.fullscreen = options.fullscreen;
        def.appId = AppIcon::kAppId;
        def.icon = AppIcon::render(64);
        if (const std::string cache = Paths::cacheDir(); !cache.empty()) {
            def.programCacheDir = cache + "/programs";
        }
        WindowBackend::Failure failure = WindowBackend::Failure::None;
        window = WindowBackend::open(def, &failure);
        if (!window) {
            Input::setCurrent(nullptr);
            // The window or renderer logged the cause; this only says what it stopped.
            return fail(failure == WindowBackend::Failure::Renderer
                            ? "the game stops: its renderer could not start (cause above)"
                            : "the game stops: its window could not be opened (cause above)");
        }
        window->install(engine, &bridge);
        SdlWindow* sdl = &window->window();
        Screen::setFullscreenHandlers([sdl](bool on) { sdl->setFullscreen(on); },
                                      [sdl] { return sdl->fullscreen(); });
    }

    // The input stage: fresh per-frame state, the window's events, the replay's events, then
    // the UI takes the presses that land on its controls before any component sees them.
    // Replay frames count from the first frame of the chosen scene.
    int64_t frame = 0;
    bool replaying = false;
    bool replayFailed = false;
    const ReplayTargets targets = gameReplayTargets(engine);
    // A desktop game is quit from its own UI too (Quit in the settings, Ctrl+Q).
    Services::setQuit([&engine] { engine.requestQuit(); });
    struct QuitHandler {
        ~QuitHandler() { Services::setQuit(nullptr); }
    } quitHandler;
    engine.setInputHook([&] {
        if (StopSignals::requested() && !engine.quitRequested()) {
            Log::info("stopping on signal " + std::to_string(StopSignals::signalNumber()));
            engine.requestQuit();
        }
        input.beginFrame();
        if (window) {
            window->window().pollEvents(&bridge);
            if (window->window().quitRequested()) engine.requestQuit();
        }
        if (replaying) {
            if (script) {
                if (std::string error = script->apply(frame, input, targets); !error.empty()) {
                    Log::error(error);
                    replayFailed = true;
                    engine.requestQuit();
                }
            }
            ++frame;
            if (frame == 2 && window) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    StartClock::now() - started)
                                    .count();
                Log::info("first game frame shown " + std::to_string(ms) + " ms after the start");
            }
        }
        claimUiPresses(engine.scene(), input);
        // A replayed key is down and up within its frame, so a held Ctrl may read only as down.
        const bool ctrl = input.getKey(Key::Ctrl) || input.getKeyDown(Key::Ctrl);
        if (ctrl && input.getKeyDown(Key::Q)) engine.requestQuit();
    });

    const bool loaded =
        GameContent::assets() ||
        (startup ? loadAssets(engine, *startup) : loadAssetsSerially(engine, window != nullptr));
    if (!loaded) {
        Input::setCurrent(nullptr);
        if (engine.quitRequested()) return 0;  // the window was closed while loading
        return fail("the game's assets could not be made");
    }

    GameInstance& game = GameInstance::getInstance();
    game.quality = options.quality;
    game.selectedPlanet->index = options.planet;
    engine.scene().load(options.scene);
    addAssetDelivery(engine.scene(), startup);
    replaying = true;

    int64_t frames = options.frames;
    if (!options.framesGiven && script) frames = script->lastFrame() + 1;
    bool ok = true;
    if (window) {
        WindowBackend::RunOptions run;
        run.frames = frames > 0 ? static_cast<int>(std::min<int64_t>(frames, INT32_MAX)) : -1;
        if (options.fixedDtGiven) run.fixedFrameTime = static_cast<float>(options.fixedDt);
        run.screenshot = options.screenshot;
        // A replay runs as fast as it can, like the headless ones.
        run.frameLimit = !options.noFrameLimit && !script;
        ok = window->run(engine, run);
        if (!ok && window->renderer().programFailure().empty()) {
            Log::error("cannot write the screenshot " + options.screenshot);
        }
    } else {
        if (frames <= 0) frames = 1;
        const auto dt = static_cast<float>(options.fixedDt);
        for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) engine.frame(dt);
    }

    if (replayFailed) ok = false;

    if (!options.dumpState.empty()) {
        if (std::string error = writeStateDump(options.dumpState, engine.scene()); !error.empty()) {
            Log::error("cannot write the state dump: " + error);
            ok = false;
        }
    }

    // The scene outlives this function's logging: keep the planet's damage now, and wait for
    // the saves still being written.
    if (StrikeHistory* history = engine.scene().findObjectOfType<StrikeHistory>()) {
        history->finishSaving();
    }
    Input::setCurrent(nullptr);
    settings->save();
    Services::reset();
    Audio::setBackend(nullptr);
    Log::info("Orbiclast stopped after " + std::to_string(frame) + " frames");
    window.reset();
    // Later assets still being made finish (and are cached) after the window has gone.
    if (startup) startup->cancel();
    Log::closeFile();
    return ok ? 0 : 1;
}

}  // namespace orbiclast
