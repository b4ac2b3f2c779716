// Crater deformation on UV-sphere planets of about 20k, 80k and 320k triangles: each tuned path
// beside the plain design (full index scan, whole-array writes, full normal recompute, full
// collider rebuild), measured in the same run. Ends with one line per mesh size:
//   TRIANGLES triangles: strike X us, plain Y us, ratio R
// X is a held-beam frame of ours: one laser strike and a collider refit after it. Y is the
// plain frame: one plain strike plus its 0.5 s collider rebuild shared by 30 frames.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "deformation/MakeHole.h"
#include "deformation/VertexAdjacency.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/PhysicsWorld.h"
#include "state/GameInstance.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr float kLaser = 0.0005f;
constexpr int kPlainLayer = 11;
constexpr double kFramesPerRefresh = 30.0;  // the 0.5 s refresh at 60 frames per second
// Strikes along the beam path before the planet is reset (untimed), so vertices never sit
// at their limits, where a strike would have nothing left to move.
constexpr int kStrikesBeforeReset = 1500;
constexpr size_t kBeamHits = 4096;
constexpr size_t kRays = 1024;

struct Size {
    int rings;
    int segments;
};
const Size kSizes[] = {{71, 142}, {141, 282}, {283, 566}};

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The plain design, as a strike did it before the tuning.
class PlainCrater {
public:
    PlainCrater(MeshRef base, MeshCollider* collider)
        : base_(std::move(base)), collider_(collider) {
        reset();
    }

    void reset() {
        mesh_ = std::make_shared<Mesh>(*base_);
        vertices_ = base_->vertices();
        colors_.assign(vertices_.size(), CraterDeformation::kRed);
        mesh_->setColors(colors_);
        collider_->setSharedMesh(mesh_);
    }

    void adopt(const Mesh& mesh) {
        mesh_ = std::make_shared<Mesh>(mesh);
        vertices_ = mesh_->vertices();
        colors_ = mesh_->colors();
        collider_->setSharedMesh(mesh_);
    }

    void strike(const glm::vec3& direction, int triangle, float dmgScale) {
        if (!patch(triangle)) return;
        const float s = dmgScale * CraterDeformation::kHighQualityFactor;
        const glm::vec3 step = glm::normalize(direction) * (s * kFrameDt * 90.0f);
        const auto& original = base_->vertices();
        for (int32_t i : patch_) {
            const auto v = static_cast<size_t>(i);
            const glm::vec3 c = vertices_[v] + step;
            if (glm::distance(original[v], c) <= CraterDeformation::kMaxTravel &&
                glm::length(c) <= CraterDeformation::kMaxRadius) {
                vertices_[v] = c;
            } else {
                colors_[v] = CraterDeformation::kGreen;
            }
        }
        write();
    }

    void fix(int triangle) {
        if (!patch(triangle)) return;
        for (int32_t i : patch_)
            vertices_[static_cast<size_t>(i)] = base_->vertices()[static_cast<size_t>(i)];
        write();
        refresh();
    }

    void refresh() { collider_->rebuild(); }

private:
    bool patch(int triangle) {
        const auto& t = mesh_->triangles();
        if (triangle < 0 || static_cast<size_t>(triangle) >= t.size() / 3) return false;
        VertexAdjacency::scanOneRing(t[static_cast<size_t>(triangle) * 3], t, patch_);
        return true;
    }
    void write() {
        mesh_->setVertices(vertices_);
        mesh_->setColors(colors_);
        mesh_->recalculateNormals();
    }

    MeshRef base_;
    MeshCollider* collider_;
    MeshRef mesh_;
    std::vector<glm::vec3> vertices_;
    std::vector<glm::vec4> colors_;
    std::vector<int32_t> patch_;
};

// One planet scene per size: our MakeHole planet, and the plain design's collider beside it
// on its own layer, with the hits of a held beam sweeping over the planet's face.
struct World {
    explicit World(Size size) : base(test::makeUvSphere(size.rings, size.segments)) {
        GameInstance::getInstance().quality = "high";
        Scene& scene = engine.scene();
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->addComponent<Camera>();
        GameObject* parent = scene.createObject("PlanetParent");
        planet = scene.createObject("SPlanet", &parent->transform());
        planet->transform().setLocalScale(glm::vec3(2.0f));
        planet->addComponent<MeshFilter>(base);
        collider = planet->addComponent<MeshCollider>();
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;

        GameObject* plainObject = scene.createObject("PlainPlanet", &parent->transform());
        plainObject->setLayer(kPlainLayer);
        plainObject->transform().setLocalScale(glm::vec3(2.0f));
        plainCollider = plainObject->addComponent<MeshCollider>();
        plain = std::make_unique<PlainCrater>(base, plainCollider);
        engine.frame(kFrameDt);  // starts MakeHole; frame time is 1/60 s from here on

        PhysicsWorld& physics = PhysicsWorld::of(scene);
        const glm::vec3 eye(0, 0, -5);
        for (size_t k = 0; beam.size() < kBeamHits && k < 4 * kBeamHits; ++k) {
            // A finger tracing slow loops over the planet's face.
            const float a = static_cast<float>(k) * 0.0031f;
            const glm::vec3 target(1.6f * std::sin(a * 3.0f), 1.6f * std::sin(a * 2.0f), 0);
            const Ray ray(eye, target - eye);
            auto hit = physics.raycast(ray, PhysicsWorld::kUnlimited, Layers::mask(0));
            if (!hit) continue;
            beam.push_back(*hit);
            beamDirection.push_back(ray.direction);
        }
        for (size_t k = 0; k < kRays; ++k) {
            const float a = static_cast<float>(k) * 0.37f;
            const glm::vec3 target(1.6f * std::sin(a * 3.0f), 1.6f * std::sin(a * 2.0f), 0);
            rays.emplace_back(eye, target - eye);
        }
        triangles = static_cast<int>(base->triangleCount());
    }

    // Puts both planets back to fresh copies (callers keep this out of their timing).
    void reset() {
        hole->resetMesh();
        // The first strike on a fresh copy recomputes all normals once; take it here.
        hole->reMesh(beamDirection[0], beam[0], 0.0f);
        plain->reset();
        sinceReset = 0;
    }
    bool due() const { return sinceReset >= kStrikesBeforeReset; }
    size_t advance() {
        ++sinceReset;
        next = (next + 1) % beam.size();
        return next;
    }

    Engine engine;
    MeshRef base;
    GameObject* planet = nullptr;
    MeshCollider* collider = nullptr;
    MakeHole* hole = nullptr;
    MeshCollider* plainCollider = nullptr;
    std::unique_ptr<PlainCrater> plain;
    std::vector<RaycastHit> beam;
    std::vector<glm::vec3> beamDirection;
    std::vector<Ray> rays;
    size_t next = 0;
    int sinceReset = kStrikesBeforeReset;
    int triangles = 0;
};

World& world(size_t index) {
    static std::map<size_t, std::unique_ptr<World>> worlds;
    auto& w = worlds[index];
    if (!w) w = std::make_unique<World>(kSizes[index]);
    return *w;
}

void resetIfDue(benchmark::State& state, World& w) {
    if (!w.due()) return;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
}

void strikeOurs(benchmark::State& state, size_t index) {
    World& w = world(index);
    w.reset();
    for (auto _ : state) {
        resetIfDue(state, w);
        const size_t k = w.advance();
        w.hole->reMesh(w.beamDirection[k], w.beam[k], kLaser);
    }
}

void strikePlain(benchmark::State& state, size_t index) {
    World& w = world(index);
    w.reset();
    for (auto _ : state) {
        resetIfDue(state, w);
        const size_t k = w.advance();
        w.plain->strike(w.beamDirection[k], w.beam[k].triangleIndex, kLaser);
    }
}

// Times `timed` after an untimed strike `before`, with manual timing so the untimed part
// costs nothing.
template <class Before, class Timed>
void manual(benchmark::State& state, World& w, Before before, Timed timed) {
    w.reset();
    for (auto _ : state) {
        if (w.due()) w.reset();
        const size_t k = w.advance();
        before(k);
        const auto t0 = Clock::now();
        timed(k);
        state.SetIterationTime(seconds(t0, Clock::now()));
    }
}

void refreshOurs(benchmark::State& state, size_t index) {
    World& w = world(index);
    manual(
        state, w, [&](size_t k) { w.hole->reMesh(w.beamDirection[k], w.beam[k], kLaser); },
        [&](size_t) { w.collider->setSharedMesh(w.hole->workingMesh()); });
}

void refreshPlain(benchmark::State& state, size_t index) {
    World& w = world(index);
    manual(
        state, w,
        [&](size_t k) { w.plain->strike(w.beamDirection[k], w.beam[k].triangleIndex, kLaser); },
        [&](size_t) { w.plain->refresh(); });
}

void fixOurs(benchmark::State& state, size_t index) {
    World& w = world(index);
    manual(
        state, w, [&](size_t k) { w.hole->reMesh(w.beamDirection[k], w.beam[k], kLaser); },
        [&](size_t k) { w.hole->fixMesh(w.beam[k]); });
}

void fixPlain(benchmark::State& state, size_t index) {
    World& w = world(index);
    manual(
        state, w,
        [&](size_t k) { w.plain->strike(w.beamDirection[k], w.beam[k].triangleIndex, kLaser); },
        [&](size_t k) { w.plain->fix(w.beam[k].triangleIndex); });
}

// A held-beam frame of ours: the strike and a collider refit right after it.
void frameOurs(benchmark::State& state, size_t index) {
    World& w = world(index);
    w.reset();
    for (auto _ : state) {
        resetIfDue(state, w);
        const size_t k = w.advance();
        w.hole->reMesh(w.beamDirection[k], w.beam[k], kLaser);
        w.collider->setSharedMesh(w.hole->workingMesh());
    }
}

// Ray casts into the dented region: on our refitted collider, and on one freshly built from
// the same mesh.
void raycast(benchmark::State& state, size_t index, bool plain) {
    World& w = world(index);
    w.reset();
    for (int i = 0; i < kStrikesBeforeReset - 1; ++i) {
        const size_t k = w.advance();
        w.hole->reMesh(w.beamDirection[k], w.beam[k], kLaser);
        if (i % 30 == 29) w.collider->setSharedMesh(w.hole->workingMesh());
    }
    w.collider->setSharedMesh(w.hole->workingMesh());
    w.plain->adopt(*w.hole->workingMesh());
    PhysicsWorld& physics = PhysicsWorld::of(w.engine.scene());
    const uint32_t mask = Layers::mask(plain ? kPlainLayer : Layers::kDefault);
    size_t k = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto hit = physics.raycast(w.rays[k], PhysicsWorld::kUnlimited, mask);
        hits += hit ? 1 : 0;
        k = (k + 1) % w.rays.size();
    }
    benchmark::DoNotOptimize(hits);
    w.sinceReset = kStrikesBeforeReset;
}

std::string label(const char* what, const char* who, size_t index) {
    return std::string(what) + "/" + who + "/" + std::to_string(world(index).triangles);
}

void registerAll() {
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        using benchmark::RegisterBenchmark;
        RegisterBenchmark(label("strike", "ours", i).c_str(), strikeOurs, i)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("strike", "plain", i).c_str(), strikePlain, i)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("refresh", "ours", i).c_str(), refreshOurs, i)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("refresh", "plain", i).c_str(), refreshPlain, i)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("fix", "ours", i).c_str(), fixOurs, i)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("fix", "plain", i).c_str(), fixPlain, i)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("raycast", "ours", i).c_str(), raycast, i, false)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("raycast", "plain", i).c_str(), raycast, i, true)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(label("frame", "ours", i).c_str(), frameOurs, i)
            ->Unit(benchmark::kMicrosecond);
    }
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
    std::map<std::string, double> times;
};

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    registerAll();
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        const auto& t = recorder.times;
        const auto find = [&](const char* what, const char* who) {
            // Manual-time runs carry a suffix in their name.
            for (const auto& [name, value] : t) {
                if (name.rfind(label(what, who, i), 0) == 0) return value;
            }
            return -1.0;
        };
        const double ours = find("frame", "ours");
        const double plainStrike = find("strike", "plain");
        const double plainRefresh = find("refresh", "plain");
        if (ours <= 0.0 || plainStrike <= 0.0 || plainRefresh <= 0.0) continue;
        const double plain = plainStrike + plainRefresh / kFramesPerRefresh;
        std::printf("%d triangles: strike %.2f us, plain %.2f us, ratio %.1f\n", world(i).triangles,
                    ours, plain, plain / ours);
    }
    benchmark::Shutdown();
    return 0;
}
