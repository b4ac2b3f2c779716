// Frame rate of the real game window: the SDL window, the GL renderer and the game scene as
// the player starts it, at fixed frame time so every run draws the same frames. Without a
// display it starts its own Xvfb (software GL, Mesa llvmpipe, is what it then measures; pin it
// with `taskset -c 0,1` for the two-core figure). For each scene it alternates runs of the
// renderer's own drawing and of its plain drawing (GlRenderer::setPlainDrawing: every pass
// over the whole screen, the star sky too, every kept picture drawn anew) and prints medians:
//   fps 720p high earth: N
//   fps 720p high earth, ground as mesh: N   (the untouched ground drawn as the mesh, not
//                                            ray-cast: DamagedGround::rayCastGround)
//   plain 720p high earth: M fps; ratio R
//   cpu 720p high earth: C ms per frame (all threads), plain D ms; main thread E ms, plain F ms
// The plain drawing also draws the planet's layers the plain way: the cloud layer as a second
// blended shell over the globe, the globe's maps filtered trilinearly, both windings of Saturn's
// ring shaded (one discarded), the damage shading on every pixel of the globe. "earth struck"
// is Earth after twelve rocket strikes with their scorch marks, one of them forty deep, and 10k
// laser marks in lines; "earth 100k sweep" 100k laser marks with a beam sweeping over the globe
// while the frames are timed. Each scene says how its globe was drawn:
//   damage 720p high earth struck: split, T triangles shaded as damage
// Then the untouched Earth against the same frame with its globe drawn flat (texture only,
// unlit, same mesh), and the driver's counts of one frame (where it has pipeline statistics):
//   flat globe ratio: R
//   fragments per sample: F
//   fragments of PROGRAM: N draws, S shaded, P samples passed (S / P)
//   fragments per sample 720p low earth: F   (the same counts on the low quality's mesh)
// and the flat globe ratio and the counts once more with the ground drawn as the mesh
// ("flat globe ratio, ground as mesh: R", "fragments per sample 720p high earth, ground as
// mesh: F").
// (llvmpipe counts a fragment shader run for each pixel of every 4x4 block a triangle touches,
// so a mesh of small triangles counts its blocks' pixels several times over.)
// then the frame limiter at the display's rate against none, on a scene light enough to run
// faster than the display:
//   limiter 360p low earth at 60 Hz: on N fps, off M fps; cpu on C ms per frame, off D ms
//
// Options: --frames N (timed frames per run, default 150), --warmup N (default 60),
// --repeats N (runs of each kind per scene, default 3), --only TEXT (scenes whose name holds
// TEXT), --no-plain, --no-limiter, --shots DIR (writes the compared pictures there).
// Each scene's picture after the warm-up is drawn both ways and compared:
//   picture 720p high earth: P pixels differ from the plain drawing by more than 2 (most D)

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/GameAssets.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "planet/DamagedGround.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/Physics.h"
#include "platform/Random.h"
#include "platform/RecordingAnalytics.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/FrameLimiter.h"
#include "platform/sdl/WindowBackend.h"
#include "scenes/GameScene.h"
#include "state/GameInstance.h"
#include "tools/EffectsController.h"

extern char** environ;

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;

struct Options {
    int frames = 150;
    int warmup = 60;
    int repeats = 3;
    std::string only;
    bool plain = true;
    bool limiter = true;
    std::string shots;  // folder for the compared pictures; empty: not written
};

struct Case {
    const char* name;
    int width;
    int height;
    const char* quality;
    int planet;
    bool struck = false;   // craters, a glowing pit and scorch marks over the globe's face
    int laserMarkers = 0;  // laser marks laid in lines over the globe's face beforehand
    bool sweep = false;    // a beam sweeping over the globe while the frames are timed
};

// A private X server for machines without a display; stopped when this goes.
class PrivateXvfb {
public:
    bool start() {
        int n = 99;
        while (exists("/tmp/.X11-unix/X" + std::to_string(n)) ||
               exists("/tmp/.X" + std::to_string(n) + "-lock")) {
            ++n;
        }
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> args = {"Xvfb",         display,     "-screen", "0",
                                         "1920x1080x24", "-nolisten", "tcp",     "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            std::fprintf(stderr, "no display and Xvfb could not be started (install xvfb)\n");
            pid_ = -1;
            return false;
        }
        for (int i = 0; i < 100; ++i) {
            if (exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                setenv("DISPLAY", display.c_str(), 1);
                return true;
            }
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::fprintf(stderr, "Xvfb did not come up on %s\n", display.c_str());
        return false;
    }
    ~PrivateXvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

private:
    static bool exists(const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0;
    }
    pid_t pid_ = -1;
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// CPU time of the calling thread: the game's own and the driver's work that precedes the
// rasterizer threads' each frame.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

struct Run {
    double fps = 0.0;
    double cpuMsPerFrame = 0.0;
    double mainMsPerFrame = 0.0;  // of that, the main thread's
};

// The game as the app starts it, in a window of the case's size.
class GameWindow {
public:
    explicit GameWindow(const Case& c) {
        WindowDef def;
        def.title = "orbiclast render bench";
        def.width = c.width;
        def.height = c.height;
        def.resizable = false;
        def.vsync = false;
        backend = WindowBackend::open(def);
        if (!backend) return;
        input.setScreenSize(c.width, c.height);
        Input::setCurrent(&input);
        backend->install(engine, nullptr);
        GameInstance& game = GameInstance::getInstance();
        game.quality = c.quality;
        game.selectedPlanet = std::make_shared<Planet>(0);
        game.selectedPlanet->index = c.planet;
        engine.scene().load(kGameSceneName);
    }
    ~GameWindow() { Input::setCurrent(nullptr); }

    bool ok() const { return backend != nullptr; }

    // Strikes as the rocket makes them: a crater step and a scorch mark for taps on a grid over
    // the globe's face, forty steps on one of them.
    void strike() {
        Scene& scene = engine.scene();
        engine.frame(kFrameDt);  // the scene's objects start
        auto* hole = scene.findObjectOfType<MakeHole>();
        auto* tools = scene.findObjectOfType<EffectsController>();
        Camera* camera = Camera::main(scene);
        if (!hole || !tools || !camera || !tools->damageMarkerParent.get()) return;
        DamageMarkers* plane = DamageMarkers::of(*tools->damageMarkerParent.get());
        const float w = static_cast<float>(Screen::width()),
                    h = static_cast<float>(Screen::height());
        for (int i = 0; i < 12; ++i) {
            const glm::vec3 pixel(w * (0.42f + 0.04f * static_cast<float>(i % 4)),
                                  h * (0.35f + 0.1f * static_cast<float>(i / 4)), 0.0f);
            const Ray ray = camera->screenPointToRay(pixel);
            const auto hit = Physics::raycast(ray);
            if (!hit) continue;
            for (int k = 0; k < (i == 5 ? 40 : 1); ++k) hole->reMesh(ray.direction, *hit, 0.04f);
            const glm::vec2 at = DamageMarkers::mapToTexture(hit->textureCoord, "high");
            plane->create(*tools->damageMarkerTemplate, {at.x, at.y, 0.0f});
        }
    }

    // Laser marks in horizontal lines over the globe's face, as held beams leave them.
    void layLaserMarks(int count) {
        Scene& scene = engine.scene();
        engine.frame(kFrameDt);  // the scene's objects start
        auto* tools = scene.findObjectOfType<EffectsController>();
        Camera* camera = Camera::main(scene);
        const TemplateRef laser = DamageMarkers::templateNamed(DamageMarkers::kLaserMarker);
        if (!tools || !camera || !laser || !tools->damageMarkerParent.get()) return;
        DamageMarkers* plane = DamageMarkers::of(*tools->damageMarkerParent.get());
        const int lines = 25;
        const int perLine = std::max(1, count / lines);
        const float w = static_cast<float>(Screen::width()),
                    h = static_cast<float>(Screen::height());
        for (int l = 0; l < lines; ++l) {
            for (int k = 0; k < perLine; ++k) {
                const glm::vec3 pixel(w * (0.3f + 0.4f * static_cast<float>(k) / perLine),
                                      h * (0.2f + 0.6f * static_cast<float>(l) / lines), 0.0f);
                const auto hit = Physics::raycast(camera->screenPointToRay(pixel));
                if (!hit) continue;
                const glm::vec2 at = DamageMarkers::mapToTexture(
                    hit->textureCoord, GameInstance::getInstance().quality);
                plane->create(*laser, {at.x, at.y, 0.0f});
            }
        }
    }

    // One frame's marks of a beam sweeping to and fro across the globe's face.
    void sweepStep(int frame) {
        Scene& scene = engine.scene();
        auto* tools = scene.findObjectOfType<EffectsController>();
        Camera* camera = Camera::main(scene);
        const TemplateRef laser = DamageMarkers::templateNamed(DamageMarkers::kLaserMarker);
        if (!tools || !camera || !laser || !tools->damageMarkerParent.get()) return;
        const float t = 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.05f);
        const glm::vec3 pixel(static_cast<float>(Screen::width()) * (0.3f + 0.4f * t),
                              static_cast<float>(Screen::height()) * 0.5f, 0.0f);
        const auto hit = Physics::raycast(camera->screenPointToRay(pixel));
        if (!hit) return;
        const glm::vec2 at =
            DamageMarkers::mapToTexture(hit->textureCoord, GameInstance::getInstance().quality);
        DamageMarkers::of(*tools->damageMarkerParent.get())->create(*laser, {at.x, at.y, 0.0f});
    }

    // The globe drawn flat: its texture alone, unlit, on the same mesh (the other layers stay).
    void setFlatGlobe(bool flat) {
        GameObject* planet = engine.scene().find("SPlanet", true);
        auto* r = planet ? planet->getComponent<MeshRenderer>() : nullptr;
        if (!r) return;
        if (flat) {
            globe_ = r->sharedMaterial();
            auto m = std::make_shared<Material>("Unlit/Texture");
            if (globe_) m->setMainTexture(globe_->getTexture("Planet_texture"));
            r->setSharedMaterial(m);
        } else if (globe_) {
            r->setSharedMaterial(globe_);
        }
    }
    MaterialRef globe_;

    // The planet's layers drawn the plain way, or ours.
    void setPlainLayers(bool plain) {
        Scene& scene = engine.scene();
        GameObject* planet = scene.find("SPlanet", true);
        GameObject* clouds = scene.find("Clouds", true);
        GameObject* ring = scene.find("Ring", true);
        Material* globe = planet ? planet->getComponent<MeshRenderer>()->material() : nullptr;
        if (!globe || !clouds) return;
        if (auto* shell = clouds->getComponent<MeshRenderer>()) {
            const bool visible = shell->material() && shell->material()->color().w > 0.0f;
            shell->setEnabled(plain && visible);
            globe->setKeyword("CLOUDS", !plain && visible);
        }
        if (auto map = globe->getTexture("Planet_texture")) {
            map->filterMode = plain ? FilterMode::Trilinear : FilterMode::BilinearMips;
        }
        if (ring) {
            if (Material* m = ring->getComponent<MeshRenderer>()->material()) {
                m->renderState().cull = plain ? CullMode::Off : CullMode::Back;
            }
        }
        // The plain way shades damage on every pixel of the globe.
        if (auto* ground = planet->getComponent<DamagedGround>()) {
            ground->setEnabled(!plain);
            if (plain) planet->getComponent<MeshRenderer>()->setAddedKeyword("");
        }
    }

    // Runs `frames` frames and returns the last one's picture.
    std::shared_ptr<Texture2D> picture(int frames) {
        if (frames > 1) run(frames - 1, nullptr);
        std::shared_ptr<Texture2D> shot;
        engine.setPresentHook([this, &shot] {
            shot = backend->renderer().readPixels();
            backend->window().swapBuffers();
        });
        engine.frame(kFrameDt);
        backend->install(engine, nullptr);
        return shot;
    }

    Run run(int frames, FrameLimiter* limiter) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpuSeconds();
        const double m0 = threadCpuSeconds();
        for (int i = 0; i < frames; ++i) {
            if (sweeping) sweepStep(sweptFrames++);
            engine.frame(kFrameDt);
            if (limiter) limiter->wait();
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        Run r;
        r.fps = static_cast<double>(frames) / wall;
        r.cpuMsPerFrame = (cpuSeconds() - c0) * 1e3 / static_cast<double>(frames);
        r.mainMsPerFrame = (threadCpuSeconds() - m0) * 1e3 / static_cast<double>(frames);
        return r;
    }

    Engine engine;
    InputState input;
    std::unique_ptr<WindowBackend> backend;
    bool sweeping = false;
    int sweptFrames = 0;
};

void measure(const Case& c, const Options& o) {
    GameWindow w(c);
    if (!w.ok()) {
        std::printf("fps %s: no window\n", c.name);
        return;
    }
    if (c.struck) w.strike();
    if (c.laserMarkers > 0) w.layLaserMarks(c.laserMarkers);
    w.sweeping = c.sweep;
    GlRenderer& renderer = w.backend->renderer();
    w.run(o.warmup, nullptr);
    std::vector<double> fps, cpu, mainCpu, plainFps, plainCpu, plainMainCpu, meshFps;
    for (int r = 0; r < o.repeats; ++r) {
        renderer.setPlainDrawing(false);
        const Run ours = w.run(o.frames, nullptr);
        fps.push_back(ours.fps);
        cpu.push_back(ours.cpuMsPerFrame);
        mainCpu.push_back(ours.mainMsPerFrame);
        DamagedGround::rayCastGround = false;
        w.run(5, nullptr);
        meshFps.push_back(w.run(o.frames, nullptr).fps);
        DamagedGround::rayCastGround = true;
        w.run(5, nullptr);
        if (!o.plain) continue;
        renderer.setPlainDrawing(true);
        w.setPlainLayers(true);
        w.run(5, nullptr);  // the switch's first frames redraw what was kept
        const Run plain = w.run(o.frames, nullptr);
        plainFps.push_back(plain.fps);
        plainCpu.push_back(plain.cpuMsPerFrame);
        plainMainCpu.push_back(plain.mainMsPerFrame);
        renderer.setPlainDrawing(false);
        w.setPlainLayers(false);
        w.run(5, nullptr);
    }
    std::printf("fps %s: %.1f\n", c.name, median(fps));
    std::printf("fps %s, ground as mesh: %.1f\n", c.name, median(meshFps));
    if (const GameObject* ground = w.engine.scene().find("SPlanet", true)) {
        if (const auto* d = ground->getComponent<DamagedGround>()) {
            std::printf("damage %s: %s, %zu triangles shaded as damage\n", c.name, d->mode(),
                        d->triangles());
        }
    }
    const RenderStats& st = renderer.stats();
    std::printf(
        "frame %s: %d draw calls, %d texture uploads, %d mesh uploads, sky %d shaded %d "
        "copied %d stars, damage texture %s\n",
        c.name, st.drawCalls, st.textureUploads, st.meshFullUploads + st.meshPartialUploads,
        st.skyDraws, st.skyCopies, st.stars, st.keptUnchanged ? "kept" : "drawn");
    if (o.plain) {
        std::printf("plain %s: %.1f fps; ratio %.2f\n", c.name, median(plainFps),
                    median(fps) / std::max(1e-9, median(plainFps)));
        std::printf(
            "cpu %s: %.1f ms per frame (all threads), plain %.1f ms; main thread %.1f ms, plain "
            "%.1f ms\n",
            c.name, median(cpu), median(plainCpu), median(mainCpu), median(plainMainCpu));
    } else {
        std::printf("cpu %s: %.1f ms per frame (all threads); main thread %.1f ms\n", c.name,
                    median(cpu), median(mainCpu));
    }
    std::fflush(stdout);
}

// The same frame of the scene drawn both ways must look the same.
void comparePictures(const Case& c, const Options& o) {
    std::shared_ptr<Texture2D> shots[2];
    for (int plain = 0; plain < 2; ++plain) {
        Random::seed(20240607);
        GameWindow w(c);
        if (!w.ok()) return;
        if (c.struck) w.strike();
        if (c.laserMarkers > 0) w.layLaserMarks(c.laserMarkers);
        w.backend->renderer().setPlainDrawing(plain == 1);
        shots[plain] = w.picture(o.warmup);
    }
    const auto& a = shots[0]->rawData();
    const auto& b = shots[1]->rawData();
    int worst = 0;
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int d = 0;
        for (size_t k = 0; k < 3; ++k) d = std::max(d, std::abs(int(a[i + k]) - int(b[i + k])));
        worst = std::max(worst, d);
        if (d > 2) ++differing;
    }
    std::printf("picture %s: %zu pixels differ from the plain drawing by more than 2 (most %d)\n",
                c.name, differing, worst);
    if (!o.shots.empty()) {
        std::string name = c.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        ScreenCapture::writePng(*shots[0], o.shots + "/" + name + ".png");
        ScreenCapture::writePng(*shots[1], o.shots + "/" + name + "-plain.png");
    }
    std::fflush(stdout);
}

void countFragments(GameWindow& w, const Case& c, bool named);

// The untouched frame against the same frame with the globe drawn flat (see setFlatGlobe):
// the share of the frame rate the planet's shading leaves, with the rasterizer's work per
// pixel the same. Then the driver's counts of one frame: fragment shader runs per sample that
// passed the depth test (a software rasterizer shades whole blocks of pixels on a triangle's
// edges).
void measureFlat(const Case& c, const Options& o) {
    GameWindow w(c);
    if (!w.ok()) return;
    w.run(o.warmup, nullptr);
    std::vector<double> ours, flat;
    for (int r = 0; r < o.repeats; ++r) {
        ours.push_back(w.run(o.frames, nullptr).fps);
        w.setFlatGlobe(true);
        w.run(5, nullptr);
        flat.push_back(w.run(o.frames, nullptr).fps);
        w.setFlatGlobe(false);
        w.run(5, nullptr);
    }
    std::printf("flat globe %s: %.1f fps, ours %.1f fps\n", c.name, median(flat), median(ours));
    std::printf("flat globe ratio: %.2f\n", median(ours) / std::max(1e-9, median(flat)));
    countFragments(w, c, false);
    // The same with the untouched ground drawn as the mesh.
    DamagedGround::rayCastGround = false;
    w.run(5, nullptr);
    std::vector<double> mesh;
    flat.clear();
    for (int r = 0; r < o.repeats; ++r) {
        mesh.push_back(w.run(o.frames, nullptr).fps);
        w.setFlatGlobe(true);
        w.run(5, nullptr);
        flat.push_back(w.run(o.frames, nullptr).fps);
        w.setFlatGlobe(false);
        w.run(5, nullptr);
    }
    std::printf("flat globe ratio, ground as mesh: %.2f\n",
                median(mesh) / std::max(1e-9, median(flat)));
    const std::string name = std::string(c.name) + ", ground as mesh";
    Case asMesh = c;
    asMesh.name = name.c_str();
    countFragments(w, asMesh, true);
    DamagedGround::rayCastGround = true;
}

// The driver's counts of one frame of the window's scene of `c`; `named` puts the scene's name
// in the per-sample line too.
void countFragments(GameWindow& w, const Case& c, bool named) {
    const std::string of = named ? std::string(" ") + c.name : std::string();
    GlRenderer& renderer = w.backend->renderer();
    if (renderer.setCountFragments(true)) {
        w.run(1, nullptr);
        const RenderStats& st = renderer.stats();
        std::printf("fragments %s: %llu shaded, %llu samples passed\n", c.name,
                    static_cast<unsigned long long>(st.fragmentsShaded),
                    static_cast<unsigned long long>(st.samplesPassed));
        std::printf("fragments per sample%s: %.2f\n", of.c_str(),
                    static_cast<double>(st.fragmentsShaded) /
                        std::max<double>(1.0, static_cast<double>(st.samplesPassed)));
        for (const RenderStats::ProgramFragments& p : st.fragmentsByProgram) {
            std::printf("fragments of %s: %d draws, %llu shaded, %llu samples passed (%.2f)\n",
                        p.program.c_str(), p.draws, static_cast<unsigned long long>(p.shaded),
                        static_cast<unsigned long long>(p.passed),
                        static_cast<double>(p.shaded) /
                            std::max<double>(1.0, static_cast<double>(p.passed)));
        }
        renderer.setCountFragments(false);
    } else {
        std::printf("fragments per sample%s: (the driver has no pipeline statistics)\n",
                    of.c_str());
    }
    std::fflush(stdout);
}

void measureLimiter(const Case& c, const Options& o) {
    GameWindow w(c);
    if (!w.ok()) return;
    w.run(o.warmup, nullptr);
    FrameLimiter limiter(w.backend->window().refreshRate());
    std::vector<double> on, off, cpuOn, cpuOff;
    for (int r = 0; r < o.repeats; ++r) {
        limiter.restart();
        const Run limited = w.run(o.frames, &limiter);
        on.push_back(limited.fps);
        cpuOn.push_back(limited.cpuMsPerFrame);
        const Run free = w.run(o.frames, nullptr);
        off.push_back(free.fps);
        cpuOff.push_back(free.cpuMsPerFrame);
    }
    std::printf(
        "limiter %s at %d Hz: on %.1f fps, off %.1f fps; cpu on %.1f ms per frame, off %.1f ms\n",
        c.name, limiter.rate(), median(on), median(off), median(cpuOn), median(cpuOff));
    std::fflush(stdout);
}

int intArg(const char* value, int fallback) {
    if (!value) return fallback;
    const int v = std::atoi(value);
    return v > 0 ? v : fallback;
}

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--frames") {
            o.frames = intArg(next, o.frames), ++i;
        } else if (a == "--warmup") {
            o.warmup = intArg(next, o.warmup), ++i;
        } else if (a == "--repeats") {
            o.repeats = intArg(next, o.repeats), ++i;
        } else if (a == "--only" && next) {
            o.only = next, ++i;
        } else if (a == "--no-plain") {
            o.plain = false;
        } else if (a == "--no-limiter") {
            o.limiter = false;
        } else if (a == "--shots" && next) {
            o.shots = next, ++i;
        } else if (a.rfind("--benchmark", 0) == 0) {
            // The benchmark runner passes the same flags to every benchmark.
        } else {
            std::fprintf(stderr,
                         "usage: bench_render [--frames N] [--warmup N] [--repeats N] "
                         "[--only TEXT] [--no-plain] [--no-limiter] [--shots DIR]\n");
            return 2;
        }
    }
    Log::setStderrLevel(LogLevel::Warning);
    PrivateXvfb xvfb;
    const char* display = std::getenv("DISPLAY");
    if ((!display || !*display) && !xvfb.start()) return 1;

    AssetSettings settings;
    settings.useCache = false;
    GameContent::setAssets(
        GameAssets::from(AssetLoader::generate(settings), GameAssets::quietSounds()));
    registerScenes();
    Services::setAnalytics(std::make_shared<RecordingAnalytics>());

    const Case cases[] = {
        {"720p high earth", 1280, 720, "high", 2},
        {"720p high earth struck", 1280, 720, "high", 2, true, 10000},
        {"720p high earth 100k sweep", 1280, 720, "high", 2, false, 100000, true},
        {"720p high saturn", 1280, 720, "high", 5},
        {"1080p high earth", 1920, 1080, "high", 2},
        {"720p low earth", 1280, 720, "low", 2},
    };
    for (const Case& c : cases) {
        if (!o.only.empty() && std::string(c.name).find(o.only) == std::string::npos) continue;
        measure(c, o);
        comparePictures(c, o);
    }
    const Case untouched = cases[0];
    if (o.only.empty() || std::string("flat globe").find(o.only) != std::string::npos ||
        std::string(untouched.name) == o.only) {
        measureFlat(untouched, o);
        // The same globe on the low quality's coarser mesh: how much of the count is the
        // mesh's small triangles.
        GameWindow low(cases[5]);
        if (low.ok()) {
            low.run(o.warmup, nullptr);
            countFragments(low, cases[5], true);
        }
    }
    // A scene light enough to outrun the display, so the limiter has frames to hold back.
    const Case light = {"360p low earth", 640, 360, "low", 2};
    if (o.limiter &&
        (o.only.empty() || std::string(light.name).find(o.only) != std::string::npos)) {
        measureLimiter(light, o);
    }
    Services::reset();
    return 0;
}
