#include "app/App.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/InputBridge.h"
#include "app/ReplayScript.h"
#include "content/SoundLibrary.h"
#include "platform/Audio.h"
#include "orbiclast/Version.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/JsonlAnalytics.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/sdl/WindowBackend.h"

namespace orbiclast {
namespace {

// The log echoes errors on stderr, so the player sees the reason too.
int fail(const std::string& message) {
    Log::error(message);
    return 1;
}

}  // namespace

int runApp(const AppOptions& options) {
    if (!options.dataDir.empty()) Paths::setRoot(options.dataDir);
    Log::openFile(Paths::ensure(Paths::stateDir()) + "/orbiclast.log");
    Log::info(std::string("Orbiclast ") + kApplicationVersion + " starting");

    // A bad script is found before anything starts, so a broken replay never half-runs.
    std::optional<ReplayScript> script;
    if (!options.script.empty()) {
        ReplayScriptResult loaded = ReplayScript::load(options.script);
        if (!loaded) return fail(loaded.error);
        script = std::move(*loaded.script);
    }

    if (!options.assetsDir.empty()) Resources::setAssetsDir(options.assetsDir);
    if (options.seed) Random::seed(*options.seed);
    Services::setAnalytics(
        std::make_shared<JsonlAnalytics>([] { return static_cast<double>(Time::time()); }));

    auto settings = std::make_shared<SettingsStore>(SettingsStore::defaultPath());
    Services::setSettings(settings);

    if (!options.exportSounds.empty()) {
        if (!exportSounds(options.exportSounds)) return fail("cannot export the sounds");
        Log::info("sounds written to " + options.exportSounds);
        return 0;
    }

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
    InputBridge bridge(input);
    if (!options.headless) {
        WindowDef def;
        def.width = options.width;
        def.height = options.height;
        def.fullscreen = options.fullscreen;
        window = WindowBackend::open(def);
        if (!window) {
            Input::setCurrent(nullptr);
            return fail("cannot open a window with OpenGL 3.3 (is a display available? "
                        "--headless runs without one)");
        }
        window->install(engine, &bridge);
    }

    // The input stage: fresh per-frame state, the window's events, the replay's events, then
    // the UI takes the presses that land on its controls before any component sees them.
    int64_t frame = 0;
    engine.setInputHook([&] {
        input.beginFrame();
        if (window) {
            window->window().pollEvents(&bridge);
            if (window->window().quitRequested()) engine.requestQuit();
        }
        if (script) script->apply(frame, input);
        ++frame;
        claimUiPresses(engine.scene(), input);
    });

    const std::string sceneName = "game";
    if (Scene::hasBuilder(sceneName)) engine.scene().load(sceneName);

    int64_t frames = options.frames;
    if (!options.framesGiven && script) frames = script->lastFrame() + 1;
    bool ok = true;
    if (window) {
        WindowBackend::RunOptions run;
        run.frames = frames > 0 ? static_cast<int>(std::min<int64_t>(frames, INT32_MAX)) : -1;
        if (options.fixedDtGiven) run.fixedFrameTime = static_cast<float>(options.fixedDt);
        run.screenshot = options.screenshot;
        ok = window->run(engine, run);
        if (!ok) Log::error("cannot write the screenshot " + options.screenshot);
    } else {
        if (frames <= 0) frames = 1;
        const auto dt = static_cast<float>(options.fixedDt);
        for (int64_t i = 0; i < frames && !engine.quitRequested(); ++i) engine.frame(dt);
        if (!options.screenshot.empty()) {
            Log::warning("--screenshot needs a window; nothing was captured in a headless run");
        }
    }

    Input::setCurrent(nullptr);
    settings->save();
    Services::reset();
    Audio::setBackend(nullptr);
    Log::info("Orbiclast stopped after " + std::to_string(frame) + " frames");
    window.reset();
    Log::closeFile();
    return ok ? 0 : 1;
}

}  // namespace orbiclast
