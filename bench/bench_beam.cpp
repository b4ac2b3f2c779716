// A held beam's frame with many damage markers on the plane: the laser (ray cast, crater step,
// marker query and placement, line update) and the water laser (ray cast, marker query and
// placement, line update) on the high-quality planet and on a 320k-triangle planet, with 0, 10k
// and 100k markers. Ours is the real beam component's frame; beside it, in the same run, the
// plain design: a walk over all the parent's children for the removal test, and for the laser
// a strike that writes the whole vertex and colour arrays and recomputes every normal. Ends
// with one line per case:
//   beam laser 320k/100k: ours X us, plain Y us, ratio R
// the marker radius query alone at 100k markers, and the resident memory one marker built like
// the game's adds to a headless scene.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/PlanetMesh.h"
#include "assets/Shapes.h"
#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "deformation/VertexAdjacency.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/LineRenderer.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/PhysicsWorld.h"
#include "platform/Screen.h"
#include "state/GameInstance.h"
#include "support/UvSphere.h"
#include "tools/EffectsController.h"
#include "tools/Laser.h"
#include "tools/WaterLaser.h"

namespace orbiclast {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kFrameDt = 1.0f / 60.0f;
constexpr int kFramesBeforeReset = 1500;  // crater and marker count put back (untimed)
const int kMarkerCounts[] = {0, 10000, 100000};

struct Planet {
    const char* label;
    MeshRef (*make)();
};
const Planet kPlanets[] = {
    {"high", [] { return PlanetMesh::build(PlanetQuality::High); }},
    {"320k", [] { return test::makeUvSphere(283, 566); }},
};

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

const char* countLabel(int markers) {
    return markers == 0 ? "0" : (markers == 10000 ? "10k" : "100k");
}

// One planet scene: the real beams with their marker parent, and beside them the plain
// design's own parent holding as many markers.
struct World {
    explicit World(const Planet& planet) : base(planet.make()) {
        GameInstance::getInstance().quality = "high";
        input.setScreenSize(kWidth, kHeight);
        Screen::setSize(kWidth, kHeight);
        Input::setCurrent(&input);
        Scene& scene = engine.scene();
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->transform().setPosition({0.27f, 0.0f, -4.5f});
        camera = cam->addComponent<Camera>();
        GameObject* parent = scene.createObject("PlanetParent");
        GameObject* planetObject = scene.createObject("SPlanet", &parent->transform());
        planetObject->setTag("hole_maker");
        planetObject->transform().setLocalScale(glm::vec3(2.0f));
        planetObject->addComponent<MeshFilter>(base);
        planetObject->addComponent<MeshCollider>(base);
        hole = planetObject->addComponent<MakeHole>();
        hole->baseMesh = base;

        GameObject* markerParent = scene.createObject("DamagePrefabParent");
        markerParent->setTag("DamagePrefabParent");
        markerParent->setLayer(EffectsController::kDeformationLayer);
        plane = DamageMarkers::of(*markerParent);
        plainParent = scene.createObject("PlainMarkers");

        laserMarker = makeTemplate(std::string(DamageMarkers::kLaserMarker), [](GameObject&) {});
        waterMarker = makeTemplate(std::string(DamageMarkers::kWaterMarker), [](GameObject&) {});
        laser = beam<Laser>("Laser", laserMarker);
        water = beam<WaterLaser>("WaterLaser", waterMarker);
        engine.frame(kFrameDt);  // starts everything

        // A finger tracing slow loops over the planet's face, three pixels a frame or so.
        for (int k = 0; k < 4096; ++k) {
            const float a = static_cast<float>(k) * 0.006f;
            path.emplace_back(kWidth * 0.5f + 170.0f * std::sin(a * 3.0f),
                              kHeight * 0.5f + 170.0f * std::sin(a * 2.0f));
        }
        input.beginFrame();
        input.mouseButtonDown(0, path[0].x, path[0].y);
        plainLine = plainParent->addComponent<LineRenderer>();
        plainLine->setPositionCount(2);
        plainMesh = std::make_shared<Mesh>(*hole->workingMesh());
        plainVertices = plainMesh->vertices();
        plainColors = plainMesh->colors();
        triangles = static_cast<int>(base->triangleCount());
    }
    ~World() { Input::setCurrent(nullptr); }

    template <class B>
    B* beam(const char* name, TemplateRef marker) {
        GameObject* o = engine.scene().createObject(name);
        o->transform().setPosition({0.27f, -0.45f, -3.5f});
        o->addComponent<LineRenderer>()->setPositionCount(2);
        GameObject* end = engine.scene().createObject("endVFX", &o->transform());
        auto* b = o->addComponent<B>();
        b->endVFX = end;
        b->markerTemplate = std::move(marker);
        return b;
    }

    // Both parents hold `count` markers of `kind`, spread over the plane; the crater is fresh.
    void reset(int count, const TemplateRef& kind) {
        if (count != markerCount || kind != markerKind) fill(count, kind);
        hole->resetMesh();
        plainMesh = std::make_shared<Mesh>(*hole->workingMesh());
        plainVertices = plainMesh->vertices();
        plainColors = plainMesh->colors();
        laser->lastPosition = Beam::kNoMarkerYet;
        water->lastPosition = Beam::kNoMarkerYet;
        plainLast = Beam::kNoMarkerYet;
        frame = 0;
    }

    void fill(int count, const TemplateRef& kind) {
        Scene& scene = engine.scene();
        // Last child first, so each removal takes the end of the child list.
        for (GameObject* parent : {&plane->gameObject(), plainParent}) {
            const auto& children = parent->transform().children();
            for (auto it = children.rbegin(); it != children.rend(); ++it) {
                scene.destroy(&(*it)->gameObject());
            }
        }
        scene.endOfFrameDestroy();
        uint32_t seed = 12345;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < count; ++i) {
            const glm::vec3 p(
                DamageMarkers::kMinX + next() * (DamageMarkers::kMaxX - DamageMarkers::kMinX),
                DamageMarkers::kMinY + next() * (DamageMarkers::kMaxY - DamageMarkers::kMinY),
                0.0f);
            plane->create(*kind, p);
            GameObject* o = scene.instantiate(*kind, p, glm::quat(1, 0, 0, 0));
            o->transform().setParent(&plainParent->transform(), true);
            if (i % 256 == 0) scene.flushLifecycle();
        }
        scene.flushLifecycle();
        markerCount = count;
        markerKind = kind;
    }

    // The pointer moves on; the button stays held.
    void advance() {
        ++frame;
        const glm::vec2 p = path[static_cast<size_t>(frame) % path.size()];
        input.beginFrame();
        input.mouseMove(p.x, p.y);
    }

    // The plain frame, in the order of the beam's steps.
    void plainFrame(bool crater, const Template& marker, float spacing) {
        const Ray ray = camera->screenPointToRay(Input::mousePosition());
        const auto hit = PhysicsWorld::of(engine.scene()).raycast(ray);
        if (!hit || !hit->gameObject()) return;
        plainLine->setPosition(0, plainParent->transform().position());
        plainLine->setPosition(1, hit->point);
        const glm::vec2 m = DamageMarkers::mapToTexture(hit->textureCoord, "high");
        if (crater) plainStrike(ray.direction, hit->triangleIndex);
        const glm::vec3 p(m, 0.0f);
        if (glm::distance(plainLast, p) < spacing) return;
        Scene& scene = engine.scene();
        for (Transform* child : plainParent->transform().children()) {
            GameObject& o = child->gameObject();
            if (o.isDestroyed() || o.name().find(marker.name) != std::string::npos) continue;
            if (glm::distance(child->position(), p) < Beam::kRemovalRadius) scene.destroy(&o);
        }
        GameObject* o = scene.instantiate(marker, p, glm::quat(1, 0, 0, 0));
        o->setLayer(EffectsController::kDeformationLayer);
        o->transform().setParent(&plainParent->transform(), true);
        plainLast = p;
    }

    void plainStrike(const glm::vec3& direction, int triangle) {
        const auto& t = plainMesh->triangles();
        if (triangle < 0 || static_cast<size_t>(triangle) >= t.size() / 3) return;
        VertexAdjacency::scanOneRing(t[static_cast<size_t>(triangle) * 3], t, plainPatch);
        const float s = Laser::kDmgScale * CraterDeformation::kHighQualityFactor;
        const glm::vec3 step = glm::normalize(direction) * (s * kFrameDt * 90.0f);
        for (int32_t i : plainPatch) plainVertices[static_cast<size_t>(i)] += step;
        plainMesh->setVertices(plainVertices);
        plainMesh->setColors(plainColors);
        plainMesh->recalculateNormals();
    }

    Engine engine;
    InputState input;
    MeshRef base;
    Camera* camera = nullptr;
    MakeHole* hole = nullptr;
    DamageMarkers* plane = nullptr;
    GameObject* plainParent = nullptr;
    TemplateRef laserMarker;
    TemplateRef waterMarker;
    Laser* laser = nullptr;
    WaterLaser* water = nullptr;
    std::vector<glm::vec2> path;
    int frame = 0;
    int triangles = 0;
    int markerCount = 0;
    TemplateRef markerKind;

    LineRenderer* plainLine = nullptr;
    MeshRef plainMesh;
    std::vector<glm::vec3> plainVertices;
    std::vector<glm::vec4> plainColors;
    std::vector<int32_t> plainPatch;
    glm::vec3 plainLast = Beam::kNoMarkerYet;
};

World& world(size_t planet) {
    static std::map<size_t, std::unique_ptr<World>> worlds;
    auto& w = worlds[planet];
    if (!w) w = std::make_unique<World>(kPlanets[planet]);
    return *w;
}

enum class Kind { Laser, Water };
enum class Design { Ours, Plain };

void beamFrame(benchmark::State& state, size_t planet, int markers, Kind kind, Design design) {
    World& w = world(planet);
    const TemplateRef& marker = kind == Kind::Laser ? w.laserMarker : w.waterMarker;
    w.reset(markers, marker);
    GameObject& parent = design == Design::Ours ? w.plane->gameObject() : *w.plainParent;
    const int before = parent.transform().childCount();
    for (auto _ : state) {
        if (w.frame >= kFramesBeforeReset) w.reset(markers, marker);
        w.advance();
        const auto t0 = Clock::now();
        if (design == Design::Ours) {
            if (kind == Kind::Laser) {
                w.laser->update();
            } else {
                w.water->update();
            }
        } else {
            w.plainFrame(kind == Kind::Laser, *marker,
                         kind == Kind::Laser ? Laser::kMarkerSpacing : WaterLaser::kMarkerSpacing);
        }
        state.SetIterationTime(seconds(t0, Clock::now()));
        // What the engine does between frames: new components awake and start.
        w.engine.scene().flushLifecycle();
    }
    // Markers laid during the run: both designs lay the same track.
    state.counters["placed"] = parent.transform().childCount() - before;
}

// The removal query of a beam frame alone: every marker within 0.3 of a point on the beam's
// path that is not of the beam's own kind.
void query(benchmark::State& state, Design design) {
    World& w = world(1);
    w.reset(100000, w.waterMarker);
    std::vector<GameObject*> found;
    size_t k = 0;
    size_t hits = 0;
    const std::string& own = w.waterMarker->name;
    for (auto _ : state) {
        const glm::vec2 s = w.path[k];
        k = (k + 7) % w.path.size();
        const glm::vec3 p((s.x / kWidth - 0.5f) * 4.0f, (s.y / kHeight - 0.5f) * 4.0f, 0.0f);
        found.clear();
        if (design == Design::Ours) {
            w.plane->within(p, Beam::kRemovalRadius, own, found);
        } else {
            for (Transform* child : w.plainParent->transform().children()) {
                GameObject& o = child->gameObject();
                if (o.isDestroyed() || o.name().find(own) != std::string::npos) continue;
                if (glm::distance(child->position(), p) < Beam::kRemovalRadius) found.push_back(&o);
            }
        }
        hits += found.size();
    }
    benchmark::DoNotOptimize(hits);
}

std::string label(const char* kind, size_t planet, int markers, const char* who) {
    return std::string("beam ") + kind + " " + kPlanets[planet].label + "/" + countLabel(markers) +
           "/" + who;
}

void registerAll() {
    using benchmark::RegisterBenchmark;
    for (size_t p = 0; p < std::size(kPlanets); ++p) {
        for (int markers : kMarkerCounts) {
            for (Kind kind : {Kind::Laser, Kind::Water}) {
                const char* k = kind == Kind::Laser ? "laser" : "water";
                for (Design d : {Design::Ours, Design::Plain}) {
                    RegisterBenchmark(
                        label(k, p, markers, d == Design::Ours ? "ours" : "plain").c_str(),
                        beamFrame, p, markers, kind, d)
                        ->UseManualTime()
                        ->Iterations(kFramesBeforeReset)
                        ->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    RegisterBenchmark("query 100k/ours", query, Design::Ours)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("query 100k/plain", query, Design::Plain)->Unit(benchmark::kMicrosecond);
}

// Keeps every run's time per iteration (microseconds) for the summary.
class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
    }
    double find(const std::string& prefix) const {
        // Manual-time runs carry a suffix in their name.
        for (const auto& [name, value] : times) {
            if (name.rfind(prefix, 0) == 0) return value;
        }
        return -1.0;
    }
    std::map<std::string, double> times;
};

long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4096;
}

// Resident memory that 100k markers built like the game's (one shared quad and material, a
// mesh filter and renderer each) add to a headless scene.
double bytesPerMarker() {
    constexpr int kCount = 100000;
    Engine engine;
    GameObject* parent = engine.scene().createObject("DamagePrefabParent");
    DamageMarkers* plane = DamageMarkers::of(*parent);
    const MeshRef quad = Shapes::quad({0.12f, 0.12f});
    const auto material = std::make_shared<Material>("Sprites/Default");
    const TemplateRef marker =
        makeTemplate(std::string(DamageMarkers::kWaterMarker), [quad, material](GameObject& o) {
            o.addComponent<MeshFilter>()->setSharedMesh(quad);
            o.addComponent<MeshRenderer>()->setSharedMaterial(material);
        });
    const long before = residentBytes();
    for (int i = 0; i < kCount; ++i) {
        plane->create(*marker, glm::vec3(static_cast<float>(i % 400) * 0.01f - 2.0f,
                                         static_cast<float>(i / 400) * 0.015f - 1.9f, 0.0f));
        if (i % 256 == 0) engine.scene().flushLifecycle();
    }
    engine.frame(kFrameDt);
    return static_cast<double>(residentBytes() - before) / kCount;
}

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    for (size_t p = 0; p < std::size(kPlanets); ++p) {
        for (const char* kind : {"laser", "water"}) {
            for (int markers : kMarkerCounts) {
                const double ours = recorder.find(label(kind, p, markers, "ours"));
                const double plain = recorder.find(label(kind, p, markers, "plain"));
                if (ours <= 0.0 || plain <= 0.0) continue;
                std::printf("beam %s %s/%s: ours %.2f us, plain %.2f us, ratio %.1f\n", kind,
                            kPlanets[p].label, countLabel(markers), ours, plain, plain / ours);
            }
        }
    }
    const double ours = recorder.find("query 100k/ours");
    const double plain = recorder.find("query 100k/plain");
    if (ours > 0.0 && plain > 0.0) {
        std::printf("marker query 100k: ours %.2f us, plain %.2f us, ratio %.1f\n", ours, plain,
                    plain / ours);
    }
    std::printf("marker memory (headless): %.0f bytes per marker\n", bytesPerMarker());
    benchmark::Shutdown();
    return 0;
}
