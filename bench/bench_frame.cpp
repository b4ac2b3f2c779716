// A scripted minute of play, headless: the high-quality planet (144 x 96 segments), MakeHole,
// the tool controller with the rocket selected, and a rocket tap every 0.2 s at a random
// point of the planet's face, at 60 frames per second. Each engine frame (input, fixed steps
// with physics and contacts, update, delayed calls, late update, destruction; no rendering)
// is timed on the thread's CPU clock. Ends with
//   frame: median X us, p99 Y us, max Z us (N frames, R rockets, I impacts)
//   plain refresh: median X us, p99 Y us; p99 ratio Q
// where "plain refresh" is the same minute with the planet collider rebuilt from scratch at
// every 0.5 s refresh instead of refitted, the plain design of the refresh; then
//   worst frame: X ms
// the longest frame of those minutes.
//
// Then a session: the real game scene (small generated assets, no advertising answering, the
// strike history saved to a temporary folder as in play), with a rocket tap every 0.2 s and
// the UI's pointer step every frame, for 30 minutes of game time at a fixed 1/60 s. Ends with
//   session: 0-10 min X us, 10-20 min Y us, 20-30 min Z us per frame (N impacts)
//   session slice ratio: R
//   plain save: session slice ratio: Q
// R is the mean CPU time of a frame in the last ten minutes over the first ten (the first
// ten seconds, the scene's start, left out). "plain save" is the same session with the whole
// history also written out afresh at every save, the plain design of saving.

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "assets/GameAssets.h"
#include "assets/PlanetMesh.h"
#include "assets/TempFolder.h"
#include "assets/ToolList.h"
#include "audio/SoundEffects.h"
#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/ParticleSystem.h"
#include "platform/Random.h"
#include "platform/ScriptedAdvertising.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/SphereCollider.h"
#include "platform/ui/Ui.h"
#include "scenes/GameScene.h"
#include "scenes/SoundObjects.h"
#include "session/HistorySaver.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/StrikeRecipe.h"
#include "support/ScriptedInput.h"
#include "tools/DissapearingObject.h"
#include "tools/EffectsController.h"
#include "tools/Explosion.h"
#include "tools/Missile.h"

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kFrames = 60 * 60;
constexpr int kFramesPerRocket = 12;  // 0.2 s

double threadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

// The plain refresh: the collider built anew from the working mesh every 0.5 s.
class RebuildingRefresh : public Component {
public:
    explicit RebuildingRefresh(MeshCollider* collider) : collider_(collider) {
        invokable("refresh", &RebuildingRefresh::refresh);
    }
    void start() override { invokeRepeating("refresh", 0.5f, 0.5f); }

private:
    void refresh() { collider_->rebuild(); }
    MeshCollider* collider_;
};

// The game scene as far as a rocket tap reaches, with templates like the game's.
class Minute {
public:
    explicit Minute(bool plainRefresh) {
        GameInstance::getInstance().quality = "high";
        Scene& scene = engine.scene();
        SoundSet sounds;
        for (int i = 0; i < SoundEffects::kClipCount; ++i) {
            sounds.effects.push_back(std::make_shared<AudioClip>("clip" + std::to_string(i), 8000,
                                                                 1, std::vector<float>(800, 0.1f)));
        }
        sounds.laserHum = sounds.effects[0];
        sounds.music = sounds.effects[0];
        addSoundObjects(scene, sounds);

        GameObject* world = scene.createObject("World");
        GameObject* pivot = scene.createObject("CameraPivot", &world->transform());
        GameObject* cam = scene.createObject("Main Camera", &pivot->transform());
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setLocalPosition({0.27f, 0.0f, -4.5f});
        cam->transform().lookAt(glm::vec3(0.0f));
        camera = cam->addComponent<Camera>();

        GameObject* planetParent = scene.createObject("PlanetParent", &world->transform());
        planetParent->transform().setEulerAngles(
            {0.0f, PlanetMesh::parentYaw(PlanetQuality::High), 0.0f});
        GameObject* planet = scene.createObject("SPlanet", &planetParent->transform());
        planet->setTag("hole_maker");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        const MeshRef base = PlanetMesh::build(PlanetQuality::High);
        planet->addComponent<MeshFilter>(base);
        auto* collider = planet->addComponent<MeshCollider>(base);
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;
        countries = planet->addComponent<CountryFinder>();
        controller = planet->addComponent<EffectsController>();
        if (plainRefresh) planet->addComponent<RebuildingRefresh>(collider);

        GameObject* markers = scene.createObject("DamagePrefabParent", &world->transform());
        markers->setTag("DamagePrefabParent");
        markers->setLayer(EffectsController::kDeformationLayer);
        GameObject* holder = scene.createObject("Holder", &world->transform());
        GameObject* spawn = scene.createObject("SpawnParent", &holder->transform());
        spawn->transform().setPosition({0.0f, -1.2f, -2.2f});

        controller->planetParent = spawn;
        controller->damageMarkerParent = markers;
        controller->tools = toolSlots();
        controller->toolTemplate(EffectsController::ToolType::ROCKET) =
            makeTemplate("missile", [](GameObject& o) {
                o.addComponent<SphereCollider>(0.05f)->isTrigger = true;
                o.addComponent<Missile>();
            });
        controller->smokeTemplate = makeTemplate("smoke", [](GameObject& o) {
            auto* p = o.addComponent<ParticleSystem>();
            p->main.loop = false;
            p->main.duration = 1.0f;
            p->main.startLifetime = MinMax(0.8f, 1.5f);
            p->main.startSpeed = MinMax(0.5f, 1.5f);
            p->emission.rateOverTime = 0.0f;
            p->emission.bursts = {{0.0f, 30}};
            o.addComponent<Explosion>();
            o.addComponent<DissapearingObject>()->liveDurationSeconds = 2.0f;
        });
        controller->damageMarkerTemplate = makeTemplate("dmg_prefab", [](GameObject&) {});

        engine.frame(kFrameDt);  // starts everything
        if (plainRefresh) hole->cancelInvoke("updatePhysics");
        controller->selectTool("ROCKET");
    }

    // Plays the minute; appends each frame's CPU time (microseconds).
    void play(std::vector<double>& times) {
        Rng rng(20240607);
        for (int f = 0; f < kFrames; ++f) {
            if (f % kFramesPerRocket == 0) {
                input.press(randomPlanetPoint(rng));
                ++rockets;
            } else if (f % kFramesPerRocket == 1) {
                input.release(glm::vec2(input.state().mousePosition()));
            }
            const double t0 = threadCpuMicros();
            engine.frame(kFrameDt);
            times.push_back(threadCpuMicros() - t0);
        }
    }

    Engine engine;
    test::ScriptedInput input{engine};
    Camera* camera = nullptr;
    MakeHole* hole = nullptr;
    EffectsController* controller = nullptr;
    CountryFinder* countries = nullptr;
    int rockets = 0;

private:
    // A point of the planet's face within 60 degrees of the view axis, on the screen.
    glm::vec2 randomPlanetPoint(Rng& rng) const {
        const glm::vec3 toCamera = glm::normalize(camera->transform().position());
        glm::vec3 d;
        do {
            d = rng.onUnitSphere();
        } while (glm::dot(d, toCamera) < 0.5f);
        const glm::vec3 s = camera->worldToScreenPoint(2.0f * d);
        return {s.x, s.y};
    }
};

// The plain design of saving: the whole history made into a recipe and written afresh.
class PlainSave : public Component {
public:
    PlainSave(StrikeHistory* history, std::string path)
        : history_(history), path_(std::move(path)) {
        invokable("save", &PlainSave::save);
    }
    void start() override {
        invokeRepeating("save", HistorySaver::kSaveSeconds, HistorySaver::kSaveSeconds);
    }

private:
    void save() {
        const std::string text =
            StrikeRecipe::of(history_->record(), 2, GameInstance::getInstance().quality).write();
        Files::writeAtomically(path_, text);
    }
    StrikeHistory* history_;
    std::string path_;
};

constexpr int kSessionFrames = 30 * 60 * 60;
constexpr int kSliceFrames = 10 * 60 * 60;
constexpr int kStartFrames = 10 * 60;

struct SessionResult {
    double slices[3] = {0.0, 0.0, 0.0};  // mean microseconds per frame
    int impacts = 0;
    double ratio() const { return slices[0] > 0.0 ? slices[2] / slices[0] : 0.0; }
};

// Thirty minutes of rockets in the game scene.
SessionResult playSession(bool plainSave) {
    static const std::shared_ptr<GameAssets> assets = GameAssets::loadSmall();
    test::TempFolder folder;
    Services::setAdvertising(std::make_shared<ScriptedAdvertising>());
    Services::setSettings(std::make_shared<SettingsStore>(std::string()));
    GameInstance& game = GameInstance::getInstance();
    game.quality = "high";
    game.selectedPlanet = std::make_shared<Planet>(0);
    game.selectedPlanet->index = 2;
    game.isSkull = false;

    SessionResult result;
    {
        Engine engine;
        InputState input;
        input.setScreenSize(1280, 720);
        Screen::setSize(1280, 720);
        Input::setCurrent(&input);
        std::function<void(InputState&)> feed;
        engine.setInputHook([&] {
            input.beginFrame();
            if (feed) feed(input);
            feed = nullptr;
            // The game's UI step: presses on controls are the UI's.
            const PointerState p = input.pointer();
            if (Ui::handlePointer(engine.scene(), UiPointer{p.position, p.down, p.held, p.up})) {
                input.claimPointerForUi();
            }
        });
        buildGameScene(engine.scene(), *assets, folder.file("history.recipe"));
        engine.frame(kFrameDt);
        Scene& scene = engine.scene();
        auto* tools = scene.findObjectOfType<EffectsController>();
        tools->selectTool("ROCKET");
        if (plainSave) {
            scene.createObject("PlainSave")
                ->addComponent<PlainSave>(scene.findObjectOfType<StrikeHistory>(),
                                          folder.file("plain.recipe"));
        }
        const Camera* camera = Camera::main(scene);
        const GameObject* planet = scene.find("SPlanet");
        const glm::vec3 centre = planet->transform().position();
        const float radius = planet->transform().lossyScale().x;
        Rng rng(20240607);
        const auto randomPoint = [&] {
            const glm::vec3 toCamera = glm::normalize(camera->transform().position() - centre);
            glm::vec3 d;
            do {
                d = rng.onUnitSphere();
            } while (glm::dot(d, toCamera) < 0.7f);
            const glm::vec3 s = camera->worldToScreenPoint(centre + radius * d);
            return glm::vec2(s.x, 720.0f - s.y);  // window pixels, top left
        };
        double sums[3] = {0.0, 0.0, 0.0};
        int counts[3] = {0, 0, 0};
        glm::vec2 tap{0.0f};
        for (int f = 0; f < kSessionFrames; ++f) {
            if (f % kFramesPerRocket == 0) {
                tap = randomPoint();
                feed = [tap](InputState& s) { s.mouseButtonDown(0, tap.x, tap.y); };
            } else if (f % kFramesPerRocket == 1) {
                feed = [tap](InputState& s) { s.mouseButtonUp(0, tap.x, tap.y); };
            }
            const double t0 = threadCpuMicros();
            engine.frame(kFrameDt);
            const double t = threadCpuMicros() - t0;
            if (f < kStartFrames) continue;
            const int slice = std::min(2, f / kSliceFrames);
            sums[slice] += t;
            ++counts[slice];
        }
        for (int i = 0; i < 3; ++i) result.slices[i] = counts[i] ? sums[i] / counts[i] : 0.0;
        result.impacts = tools->missileImpacts();
        Input::setCurrent(nullptr);
    }
    Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    Services::reset();
    return result;
}

SessionResult sessions[2];

void playSessions(benchmark::State& state, bool plainSave) {
    for (auto _ : state) sessions[plainSave ? 1 : 0] = playSession(plainSave);
    state.counters["ratio"] = sessions[plainSave ? 1 : 0].ratio();
}

struct Summary {
    double median = 0.0;
    double p99 = 0.0;
    double max = 0.0;
    size_t frames = 0;
    int rockets = 0;
    int impacts = 0;
};
Summary results[2];

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

void playMinutes(benchmark::State& state, bool plain) {
    std::vector<double> times;
    int rockets = 0;
    int impacts = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto minute = std::make_unique<Minute>(plain);
        state.ResumeTiming();
        minute->play(times);
        rockets += minute->rockets;
        impacts += minute->controller->missileImpacts();
        state.PauseTiming();
        minute.reset();
        state.ResumeTiming();
    }
    Summary& s = results[plain ? 1 : 0];
    s.median = percentile(times, 0.5);
    s.p99 = percentile(times, 0.99);
    s.max = percentile(times, 1.0);
    s.frames = times.size();
    s.rockets = rockets;
    s.impacts = impacts;
    state.counters["median_us"] = s.median;
    state.counters["p99_us"] = s.p99;
}

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    Log::setStderrLevel(LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("minute/ours", playMinutes, false)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("minute/plain_refresh", playMinutes, true)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("session/ours", playSessions, false)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("session/plain_save", playSessions, true)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    const Summary& ours = results[0];
    const Summary& plain = results[1];
    if (ours.frames > 0) {
        std::printf(
            "frame: median %.1f us, p99 %.1f us, max %.1f us (%zu frames, %d rockets, %d "
            "impacts)\n",
            ours.median, ours.p99, ours.max, ours.frames, ours.rockets, ours.impacts);
    }
    if (ours.frames > 0 && plain.frames > 0 && ours.p99 > 0.0) {
        std::printf("plain refresh: median %.1f us, p99 %.1f us; p99 ratio %.1f\n", plain.median,
                    plain.p99, plain.p99 / ours.p99);
    }
    if (ours.frames > 0) {
        std::printf("worst frame: %.2f ms\n", ours.max / 1000.0);
    }
    if (const SessionResult& s = sessions[0]; s.slices[0] > 0.0) {
        std::printf(
            "session: 0-10 min %.1f us, 10-20 min %.1f us, 20-30 min %.1f us per frame (%d "
            "impacts)\n",
            s.slices[0], s.slices[1], s.slices[2], s.impacts);
        std::printf("session slice ratio: %.2f\n", s.ratio());
    }
    if (const SessionResult& s = sessions[1]; s.slices[0] > 0.0) {
        std::printf("plain save: session slice ratio: %.2f (%.1f -> %.1f us)\n", s.ratio(),
                    s.slices[0], s.slices[2]);
    }
    benchmark::Shutdown();
    return 0;
}
