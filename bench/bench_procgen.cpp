// The procedural components' hot paths, each beside the plain design measured in the same run:
// - a carve of the marching-cubes planet with its full rebuild and the frame after it, as the
//   lab scene has it (rays cast through the cell grid, a sphere collider for presses), beside
//   the plain design whose mesh collider rebuilds its tree after every carve;
// - the vertex sharing by open-addressing table beside an ordered tree;
// - a cube-sphere generation at resolution 10, 100 and 250, with the time per vertex;
// - a hit-triangle rebuild after 64 hits on a 20k-triangle sphere (per-vertex use lists),
//   beside the plain full scan of the index array for every hit vertex.
// Ends with one summary line per comparison.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Random.h"
#include "platform/SphereCollider.h"
#include "procgen/BasicMeshGenerator.h"
#include "procgen/SPlanetMeshModifier.h"
#include "procgen/SPlanetMeshed.h"
#include "scenes/ProcgenScenes.h"

namespace orbiclast {
namespace {

struct MarchingWorld {
    Engine engine;
    BasicMeshGenerator* generator = nullptr;
    int triangle = 0;  // a triangle on the untouched surface, carved from the fresh planet

    explicit MarchingWorld(bool meshCollider) {
        GameObject* o = engine.scene().createObject("SPlanet MarchingCubes");
        o->addComponent<MeshFilter>();
        if (meshCollider) {
            o->addComponent<MeshCollider>();
        } else {
            o->addComponent<SphereCollider>(1.0f);
        }
        generator = o->addComponent<BasicMeshGenerator>();
        engine.frame(1.0f / 60.0f);
        triangle = static_cast<int>(generator->mesh()->triangleCount() / 2);
    }
};

MarchingWorld& marching(bool meshCollider) {
    static MarchingWorld ours(false);
    static MarchingWorld plain(true);
    return meshCollider ? plain : ours;
}

void carve(benchmark::State& state, bool meshCollider) {
    MarchingWorld& w = marching(meshCollider);
    for (auto _ : state) {
        state.PauseTiming();
        w.generator->reset();
        w.engine.frame(1.0f / 60.0f);
        state.ResumeTiming();
        w.generator->carveTriangle(w.triangle);
        // The frame after the carve is when a mesh collider takes the new mesh.
        w.engine.frame(1.0f / 60.0f);
    }
    state.counters["vertices"] = static_cast<double>(w.generator->mesh()->vertexCount());
    state.counters["ns_per_vertex"] = benchmark::Counter(
        static_cast<double>(w.generator->mesh()->vertexCount()) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Carve(benchmark::State& state) {
    carve(state, false);
}
void BM_Carve_PlainMeshCollider(benchmark::State& state) {
    carve(state, true);
}

// The emitted vertex list of the untouched planet, for the sharing comparison.
const std::vector<glm::vec3>& emitted() {
    static const std::vector<glm::vec3> v = marching(false).generator->mesh()->vertices();
    return v;
}

void BM_ShareVertices_Hash(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BasicMeshGenerator::shareVertices(emitted()));
}

void BM_ShareVertices_PlainTree(benchmark::State& state) {
    for (auto _ : state) {
        std::map<std::tuple<float, float, float>, int32_t> first;
        std::vector<int32_t> indices;
        indices.reserve(emitted().size());
        for (size_t i = 0; i < emitted().size(); ++i) {
            const glm::vec3& p = emitted()[i];
            indices.push_back(
                first.try_emplace({p.x + 0.0f, p.y + 0.0f, p.z + 0.0f}, static_cast<int32_t>(i))
                    .first->second);
        }
        benchmark::DoNotOptimize(indices);
    }
}

void BM_CubeSphere(benchmark::State& state) {
    Engine engine;
    auto* planet = engine.scene().createObject("CubeSphere")->addComponent<SPlanetMeshed>();
    planet->resolution = static_cast<int>(state.range(0));
    Random::seed(1);
    planet->onValidate();  // makes the face objects once
    for (auto _ : state) planet->onValidate();
    const double vertices =
        6.0 * static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
    state.counters["vertices"] = vertices;
    state.counters["ns_per_vertex"] =
        benchmark::Counter(vertices * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

constexpr int kHits = 64;

struct HitWorld {
    Engine engine;
    SPlanetMeshModifier* modifier = nullptr;
    HitWorld() {
        GameObject* o = engine.scene().createObject("SPlanet HitTriangles");
        o->addComponent<MeshFilter>();
        modifier = o->addComponent<SPlanetMeshModifier>();
        modifier->baseMesh = icosphere(5);
        const int triangles = static_cast<int>(modifier->baseMesh->triangleCount());
        for (int i = 0; i < kHits; ++i) modifier->trianglesHit.push_back((i * 7919) % triangles);
    }
};

HitWorld& hits() {
    static HitWorld w;
    return w;
}

void BM_HitRebuild_UseLists(benchmark::State& state) {
    HitWorld& w = hits();
    Log::setStderrLevel(LogLevel::Error);
    for (auto _ : state) w.modifier->onValidate();
}

// The plain rebuild: copy the base, then scan the whole index array for every hit vertex.
void BM_HitRebuild_PlainScan(benchmark::State& state) {
    HitWorld& w = hits();
    const Mesh& base = *w.modifier->baseMesh;
    for (auto _ : state) {
        MeshRef m = SPlanetMeshModifier::copyMesh(base);
        m->setSubMeshCount(2);
        std::vector<int32_t> t = base.triangles();
        m->setTriangles(t, 0);
        std::vector<glm::vec3> v = base.vertices();
        std::vector<int32_t> s;
        for (const int hit : w.modifier->trianglesHit) {
            const int32_t h = t[static_cast<size_t>(hit) * 3];
            v[static_cast<size_t>(h)].z *= 0.1f;
            for (size_t l = 0; l < t.size(); ++l) {
                if (t[l] != h) continue;
                const size_t start = l - l % 3;
                s.insert(s.end(), t.begin() + static_cast<std::ptrdiff_t>(start),
                         t.begin() + static_cast<std::ptrdiff_t>(start + 3));
            }
        }
        m->setVertices(std::move(v));
        m->setTriangles(std::move(s), 1);
        benchmark::DoNotOptimize(m);
    }
}

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
            if (auto it = r.counters.find("ns_per_vertex"); it != r.counters.end()) {
                perVertex[r.benchmark_name()] = it->second.value;
            }
        }
    }
    std::map<std::string, double> times;  // in the runs' time unit
    std::map<std::string, double> perVertex;
};

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RegisterBenchmark("BM_Carve", BM_Carve)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Carve_PlainMeshCollider", BM_Carve_PlainMeshCollider)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShareVertices_Hash", BM_ShareVertices_Hash)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ShareVertices_PlainTree", BM_ShareVertices_PlainTree)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_CubeSphere", BM_CubeSphere)
        ->Arg(10)
        ->Arg(100)
        ->Arg(250)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_HitRebuild_UseLists", BM_HitRebuild_UseLists)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_HitRebuild_PlainScan", BM_HitRebuild_PlainScan)
        ->Unit(benchmark::kMicrosecond);
    Recorder r;
    benchmark::RunSpecifiedBenchmarks(&r);
    auto ratio = [&](const char* ours, const char* plain) {
        const double a = r.times[ours], b = r.times[plain];
        if (a > 0.0 && b > 0.0)
            std::printf("%s %.1f us, plain %.1f us, ratio %.1f\n", ours, a, b, b / a);
    };
    ratio("BM_Carve", "BM_Carve_PlainMeshCollider");
    std::printf("carve target 2000 us\n");
    ratio("BM_ShareVertices_Hash", "BM_ShareVertices_PlainTree");
    ratio("BM_HitRebuild_UseLists", "BM_HitRebuild_PlainScan");
    const double small = r.perVertex["BM_CubeSphere/10"];
    for (const char* n : {"BM_CubeSphere/10", "BM_CubeSphere/100", "BM_CubeSphere/250"}) {
        std::printf("%s: %.0f us, %.1f ns per vertex (x%.2f of resolution 10)\n", n, r.times[n],
                    r.perVertex[n], small > 0.0 ? r.perVertex[n] / small : 0.0);
    }
    std::printf("resolution 250 target 50000 us\n");
    benchmark::Shutdown();
    return 0;
}
