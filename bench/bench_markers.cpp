// Many damage markers: what each costs in memory, what they cost the engine's frame, and what
// a window draws with them. Markers are made the way the tools make them: through the marker
// plane of "DamagePrefabParent", from a template registered with its quad and material, so each
// is an object on the layer "deformation" that the plane draws. Around them a few dozen
// components play a frame's usual logic (fixed, frame and late updates).
//
// Headless, for 0, 10k and 100k markers, 600 frames each timed on the thread's CPU clock:
//   markers 100k: bytes per marker B
//   frame 100k: ours p99 X us (median M us), plain p99 Y us (median N us), p99 ratio R
// where "plain" runs the same three phases as every-component walks that look up the active
// state through the parents, the engine's former design.
//
// Windowed (an SDL window, under Xvfb here; one child process per count, so that resident
// memory is that count's alone), 300 frames with the damage camera keeping its texture, one
// new marker per frame as a held beam lays them, then 60 frames in which every other frame
// removes the marker laid the frame before (the texture is then drawn anew, all markers in one
// draw):
//   window 100k: F frames per second, resident R MB; erasing every other frame E frames per
//   second
// Then the same in the game's own window and scene (1280x720, high quality, Earth), with laser,
// ice and rocket markers made through the marker plane as the tools make them, 1,000 a frame
// (the most a recipe's slice makes; many more drawn in one frame leave the software
// rasterizer holding some kilobytes each); resident memory with 100k markers against none gives
// what a marker costs there, its strike history included:
//   game 100k: F frames per second, resident R MB; erasing every other frame E frames per second
//   marker bytes window: N
// Then the repair beam in that scene: held over the planet and swept around it for 240 frames,
// erasing what lies under it every frame, with the damage texture redrawn only where markers
// went, against the plain drawing (every kept picture drawn anew each frame; 12 frames) in a
// process of its own from the same start:
//   fps erase 100k markers: F (plain: P), patched frames N of M
// Pass --no-window to skip the windowed parts.

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetLoader.h"
#include "assets/GameAssets.h"
#include "assets/GameRegistry.h"
#include "assets/PlanetMesh.h"
#include "deformation/DamageMarkers.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/WindowBackend.h"
#include "scenes/DamageCamera.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kHeadlessFrames = 600;
constexpr int kWindowFrames = 300;
constexpr int kErasingFrames = 60;

double threadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
}

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

// The frame's usual logic: a few components with each kind of callback.
struct Spinner : Component {
    float angle = 0.0f;
    void fixedUpdate() override { angle += 0.1f; }
    void update() override { transform().setLocalEulerAngles({0.0f, angle, 0.0f}); }
    void lateUpdate() override { angle *= 0.999f; }
};
struct Follower : Component {
    Transform* target = nullptr;
    void lateUpdate() override {
        if (target) transform().setPosition(target->position() + glm::vec3(0, 0, -4.5f));
    }
};

struct MarkerScene {
    explicit MarkerScene(Engine& engine) : scene(engine.scene()) {
        GameObject* world = scene.createObject("World");
        for (int i = 0; i < 24; ++i) {
            GameObject* o = scene.createObject("system" + std::to_string(i), &world->transform());
            o->addComponent<Spinner>();
            if (i % 3 == 0) o->addComponent<Follower>()->target = &world->transform();
        }
        parent = scene.createObject("DamagePrefabParent", &world->transform());
        parent->setTag("DamagePrefabParent");
        parent->setLayer(EffectsController::kDeformationLayer);
        quad = std::make_shared<Mesh>("marker quad");
        quad->setVertices(
            {{-0.04f, -0.04f, 0}, {-0.04f, 0.04f, 0}, {0.04f, 0.04f, 0}, {0.04f, -0.04f, 0}});
        quad->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        quad->setTriangles({0, 1, 2, 0, 2, 3});
        material = std::make_shared<Material>("Sprites/Default");
        material->setColor({0.2f, 0.08f, 0.02f, 0.8f});
        const MeshRef q = quad;
        const MaterialRef m = material;
        tmpl = DamageMarkers::registered(
            makeTemplate("dmg_prefab_laser",
                         [q, m](GameObject& root) {
                             root.addComponent<MeshFilter>()->setSharedMesh(q);
                             root.addComponent<MeshRenderer>()->setSharedMaterial(m);
                         }),
            quad, material);
        plane = DamageMarkers::of(*parent);
    }

    GameObject* addMarker() {
        const float x = rng.range(DamageCamera::kMinX, DamageCamera::kMaxX);
        const float y = rng.range(DamageCamera::kMinY, DamageCamera::kMaxY);
        return plane->create(*tmpl, {x, y, 0.0f});
    }

    Scene& scene;
    GameObject* parent = nullptr;
    MeshRef quad;
    MaterialRef material;
    TemplateRef tmpl;
    DamageMarkers* plane = nullptr;
    Rng rng{4711};
};

// The former phase walk: every component, the active state walked up the parents.
bool walkedActive(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (!t->gameObject().activeSelf()) return false;
    }
    return true;
}

void collect(GameObject& o, std::vector<Component*>& out) {
    for (const auto& c : o.components()) out.push_back(c.get());
    for (Transform* child : o.transform().children()) collect(child->gameObject(), out);
}

// As the former scene did: each phase copies the list of all components, then calls each one
// that is live, enabled and active.
void plainPhase(const std::vector<Component*>& all, void (Component::*callback)()) {
    std::vector<Component*> walk;
    walk.reserve(all.size());
    for (Component* c : all) walk.push_back(c);
    for (Component* c : walk) {
        if (c->isDestroyed() || !c->enabled() || !walkedActive(c->gameObject())) continue;
        (c->*callback)();
    }
}

void plainFrame(Scene& scene, const std::vector<Component*>& all) {
    plainPhase(all, &Component::fixedUpdate);
    plainPhase(all, &Component::update);
    scene.runDelayedCalls();
    plainPhase(all, &Component::lateUpdate);
    scene.endOfFrameDestroy();
}

struct HeadlessResult {
    double bytesPerMarker = 0.0;
    double oursP99 = 0.0, oursMedian = 0.0, plainP99 = 0.0, plainMedian = 0.0;
};

HeadlessResult runHeadless(int markers) {
    HeadlessResult r;
    Engine engine;
    MarkerScene s(engine);
    engine.frame(kFrameDt);
    const size_t before = heapInUse();
    for (int i = 0; i < markers; ++i) s.addMarker();
    engine.frame(kFrameDt);  // awake, start, first walks
    if (markers > 0) {
        r.bytesPerMarker = static_cast<double>(heapInUse() - before) / markers;
    }
    std::vector<Component*> all;  // the scene's component list, made outside the timing
    for (GameObject* root : engine.scene().roots()) collect(*root, all);
    std::vector<double> ours, plain;
    for (int f = 0; f < kHeadlessFrames; ++f) {
        double t0 = threadCpuMicros();
        engine.frame(kFrameDt);
        ours.push_back(threadCpuMicros() - t0);
        t0 = threadCpuMicros();
        plainFrame(engine.scene(), all);
        plain.push_back(threadCpuMicros() - t0);
    }
    r.oursP99 = percentile(ours, 0.99);
    r.oursMedian = percentile(ours, 0.5);
    r.plainP99 = percentile(plain, 0.99);
    r.plainMedian = percentile(plain, 0.5);
    return r;
}

std::string label(int markers) {
    return markers >= 1000 ? std::to_string(markers / 1000) + "k" : std::to_string(markers);
}

int runWindow(int markers) {
    WindowDef def;
    def.title = "bench_markers";
    def.width = 1280;
    def.height = 720;
    def.resizable = false;
    def.vsync = false;
    auto window = SdlWindow::open(def);
    if (!window) {
        std::printf("window %s: no window could be opened\n", label(markers).c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.init()) return 1;
    Engine engine;
    engine.setRenderHook([&] { renderer.render(engine.scene()); });
    MarkerScene s(engine);
    Scene& scene = engine.scene();

    GameObject* cam = scene.createObject("Main Camera");
    cam->setTag(Camera::kMainCameraTag);
    cam->transform().setPosition({0.27f, 0.0f, -4.5f});
    CameraDef main;
    main.cullingMask = ~Layers::mask(EffectsController::kDeformationLayer);
    cam->addComponent<Camera>(main);
    DamageCamera::create(scene, DamageCamera::Def{});
    GameObject* sun = scene.createObject("Sun");
    sun->transform().lookAt({0.3f, -0.2f, 1.0f});
    sun->addComponent<Light>();
    GameObject* planet = scene.createObject("SPlanet");
    planet->transform().setLocalScale(glm::vec3(2.0f));
    planet->addComponent<MeshFilter>()->setSharedMesh(PlanetMesh::build(PlanetQuality::High));
    registerGameShadersAndLayers();
    auto planetMaterial = std::make_shared<Material>("Planet");
    planetMaterial->setTexture("Planet_texture",
                               std::make_shared<Texture2D>(4, 4, glm::u8vec4(200, 200, 200, 255)));
    planet->addComponent<MeshRenderer>()->setSharedMaterial(planetMaterial);

    for (int i = 0; i < markers; ++i) s.addMarker();
    for (int i = 0; i < 10; ++i) {  // warm up: uploads, first drawing of the texture
        window->pollEvents(nullptr);
        engine.frame(kFrameDt);
        window->swapBuffers();
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kWindowFrames; ++f) {
        window->pollEvents(nullptr);
        s.addMarker();
        engine.frame(kFrameDt);
        window->swapBuffers();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double resident = residentMb();
    // A beam that also erases: one marker removed each frame, so the texture is drawn anew.
    const auto t1 = std::chrono::steady_clock::now();
    GameObject* previous = nullptr;
    for (int f = 0; f < kErasingFrames; ++f) {
        window->pollEvents(nullptr);
        if (previous && f % 2 == 1) scene.destroy(previous);
        previous = s.addMarker();
        engine.frame(kFrameDt);
        window->swapBuffers();
    }
    const double erasing =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    std::printf(
        "window %s: %.1f frames per second, resident %.0f MB; erasing every other frame %.1f "
        "frames per second\n",
        label(markers).c_str(), kWindowFrames / seconds, resident, kErasingFrames / erasing);
    return 0;
}

constexpr int kSweepFrames = 240;
// The plain drawing takes about two seconds a frame with 100k markers.
constexpr int kPlainSweepFrames = 12;

// The game as the app starts it: its window, renderer and scene, Earth at high quality.
// Prints a line that the parent reads back: "game N: fps F resident R erasing E"; with `sweep`,
// "sweep N: fps F patched P of Q erased E" for the repair beam's sweep instead.
int runGame(int markers, bool sweep = false, bool plain = false) {
    AssetSettings settings;
    settings.useCache = false;
    GameContent::setAssets(
        GameAssets::from(AssetLoader::generate(settings), GameAssets::quietSounds()));
    registerScenes();
    Services::setAnalytics(std::make_shared<RecordingAnalytics>());
    WindowDef def;
    def.title = "bench_markers game";
    def.width = 1280;
    def.height = 720;
    def.resizable = false;
    def.vsync = false;
    auto backend = WindowBackend::open(def);
    if (!backend) {
        std::printf("game %s: no window could be opened\n", label(markers).c_str());
        return 1;
    }
    InputState input;
    input.setScreenSize(def.width, def.height);
    Input::setCurrent(&input);
    Engine engine;
    backend->install(engine, nullptr);
    GameInstance& game = GameInstance::getInstance();
    game.quality = "high";
    game.selectedPlanet = std::make_shared<Planet>(0);
    game.selectedPlanet->index = 2;
    engine.scene().load(kGameSceneName);
    for (int i = 0; i < 10; ++i) engine.frame(kFrameDt);  // the scene starts, first drawings

    GameObject* parent = engine.scene().findWithTag("DamagePrefabParent");
    const TemplateRef kinds[] = {DamageMarkers::templateNamed(DamageMarkers::kLaserMarker),
                                 DamageMarkers::templateNamed(DamageMarkers::kIceMarker),
                                 DamageMarkers::templateNamed(DamageMarkers::kRocketMarker)};
    if (!parent || !kinds[0] || !kinds[1] || !kinds[2]) {
        std::printf("game %s: no marker plane or templates\n", label(markers).c_str());
        return 1;
    }
    DamageMarkers* plane = DamageMarkers::of(*parent);
    Rng rng(4711);
    auto lay = [&](int i) {
        // Most of them laser marks, as long strokes leave them; every tenth ice, every 50th a
        // rocket's scorch.
        const Template& t = i % 50 == 0 ? *kinds[2] : i % 10 == 0 ? *kinds[1] : *kinds[0];
        const float x = rng.range(DamageCamera::kMinX, DamageCamera::kMaxX);
        const float y = rng.range(DamageCamera::kMinY, DamageCamera::kMaxY);
        return plane->create(t, {x, y, 0.0f});
    };
    // Laid as a recipe lays them: at most 1,000 a frame, each frame drawn before the next.
    for (int i = 0; i < markers;) {
        for (int k = 0; k < 1000 && i < markers; ++k) lay(i++);
        engine.frame(kFrameDt);
    }
    for (int i = 0; i < 30; ++i) engine.frame(kFrameDt);
    if (sweep) {
        backend->renderer().setPlainDrawing(plain);
        EffectsController* tools = engine.scene().findObjectOfType<EffectsController>();
        if (!tools) return 1;
        tools->selectTool("REPAIR");
        const size_t before = plane->size();
        // Around the disc's middle, a little more than one turn over the sweep.
        auto at = [](int f) {
            const float a = 0.03f * static_cast<float>(f);
            return glm::vec2(640.0f + 150.0f * std::cos(a), 360.0f + 120.0f * std::sin(a));
        };
        input.beginFrame();
        input.mouseMove(at(0).x, at(0).y);
        input.mouseButtonDown(0, at(0).x, at(0).y);
        engine.frame(kFrameDt);
        int patched = 0;
        const int frames = plain ? kPlainSweepFrames : kSweepFrames;
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 1; f <= frames; ++f) {
            input.beginFrame();
            input.mouseMove(at(f).x, at(f).y);
            engine.frame(kFrameDt);
            patched += backend->renderer().stats().keptPatched;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        input.beginFrame();
        input.mouseButtonUp(0, at(frames).x, at(frames).y);
        engine.frame(kFrameDt);
        std::printf("sweep %d: fps %.2f patched %d of %d erased %zu\n", markers, frames / seconds,
                    patched, frames, before - plane->size());
        Input::setCurrent(nullptr);
        Services::reset();
        return 0;
    }
    const double resident = residentMb();
    const auto t0 = std::chrono::steady_clock::now();
    for (int f = 0; f < kWindowFrames; ++f) {
        lay(f);
        engine.frame(kFrameDt);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto t1 = std::chrono::steady_clock::now();
    GameObject* previous = nullptr;
    for (int f = 0; f < kErasingFrames; ++f) {
        if (previous && f % 2 == 1) engine.scene().destroy(previous);
        previous = lay(f);
        engine.frame(kFrameDt);
    }
    const double erasing =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    std::printf("game %d: fps %.2f resident %.3f erasing %.2f\n", markers, kWindowFrames / seconds,
                resident, kErasingFrames / erasing);
    Input::setCurrent(nullptr);
    Services::reset();
    return 0;
}

struct GameResult {
    bool ok = false;
    double fps = 0.0, resident = 0.0, erasing = 0.0;
};

GameResult gameRun(const std::string& self, int markers) {
    GameResult r;
    const std::string command = self + " --game " + std::to_string(markers);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "game %d: fps %lf resident %lf erasing %lf", &n, &r.fps, &r.resident,
                        &r.erasing) == 4) {
            r.ok = true;
        }
    }
    if (pclose(pipe) != 0) r.ok = false;
    return r;
}

struct SweepResult {
    bool ok = false;
    double fps = 0.0;
    int patched = 0, frames = 0, erased = 0;
};

SweepResult sweepRun(const std::string& self, int markers, bool plain) {
    SweepResult r;
    const std::string command =
        self + " --sweep " + std::to_string(markers) + (plain ? " plain" : "");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "sweep %d: fps %lf patched %d of %d erased %d", &n, &r.fps,
                        &r.patched, &r.frames, &r.erased) == 5) {
            r.ok = true;
        }
    }
    if (pclose(pipe) != 0) r.ok = false;
    return r;
}

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    Log::setStderrLevel(LogLevel::Warning);
    bool window = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0 && i + 1 < argc) {
            return runWindow(std::atoi(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--game") == 0 && i + 1 < argc) {
            return runGame(std::atoi(argv[i + 1]));
        }
        if (std::strcmp(argv[i], "--sweep") == 0 && i + 1 < argc) {
            const bool plain = i + 2 < argc && std::strcmp(argv[i + 2], "plain") == 0;
            return runGame(std::atoi(argv[i + 1]), true, plain);
        }
        if (std::strcmp(argv[i], "--no-window") == 0) window = false;
    }
    const int counts[] = {0, 10000, 100000};
    for (int n : counts) {
        const HeadlessResult r = runHeadless(n);
        if (n > 0)
            std::printf("markers %s: bytes per marker %.0f\n", label(n).c_str(), r.bytesPerMarker);
        std::printf(
            "frame %s: ours p99 %.1f us (median %.1f us), plain p99 %.1f us (median %.1f us), "
            "p99 ratio %.1f\n",
            label(n).c_str(), r.oursP99, r.oursMedian, r.plainP99, r.plainMedian,
            r.oursP99 > 0.0 ? r.plainP99 / r.oursP99 : 0.0);
        std::fflush(stdout);
    }
    if (!window) return 0;
    if (!SdlWindow::videoAvailable()) {
        std::printf("window: no display, windowed runs skipped\n");
        return 0;
    }
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
    for (int n : counts) {
        const std::string command = std::string(self) + " --window " + std::to_string(n);
        std::fflush(stdout);
        if (std::system(command.c_str()) != 0) std::printf("window %s: failed\n", label(n).c_str());
    }
    // The game's scene, without markers and with 100k; each in a process of its own.
    constexpr int kGameMarkers = 100000;
    const GameResult none = gameRun(self, 0);
    const GameResult many = gameRun(self, kGameMarkers);
    if (!none.ok || !many.ok) {
        std::printf("game: failed\n");
        return 0;
    }
    std::printf(
        "game 100k: %.1f frames per second (none: %.1f), resident %.0f MB (none: %.0f MB); erasing "
        "every other frame %.1f frames per second\n",
        many.fps, none.fps, many.resident, none.resident, many.erasing);
    std::printf("marker bytes window: %.0f\n",
                (many.resident - none.resident) * 1048576.0 / kGameMarkers);
    std::fflush(stdout);
    const SweepResult ours = sweepRun(self, kGameMarkers, false);
    const SweepResult plain = sweepRun(self, kGameMarkers, true);
    if (!ours.ok || !plain.ok) {
        std::printf("sweep: failed\n");
        return 0;
    }
    std::printf("fps erase 100k markers: %.1f (plain: %.1f), patched frames %d of %d, %d erased\n",
                ours.fps, plain.fps, ours.patched, ours.frames, ours.erased);
    return 0;
}
