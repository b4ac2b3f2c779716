// The strike history on a planet of about the game's high-quality size (6.4k vertices) with
// 10,000 recorded actions (half rocket impacts, half laser strokes of 8 frames). Prints:
//   record: X us per step (bracketed append), checkpoint Y us per action
//   undo of the last of 10000 actions: X ms (full replay without checkpoints: Y ms, ratio R)
//   rebuild of 10000 actions from a recipe: X ms (on a fresh planet, as at start-up)
// and, for scale, the frames after the undo and the rebuild, the live play of the same actions
// and the reading of the recipe's text.
// The plain design beside undo is a replay of the whole history from the fresh planet.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "deformation/DamageMarkers.h"
#include "deformation/MakeHole.h"
#include "platform/Camera.h"
#include "platform/Engine.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/StrikeRecipe.h"
#include "support/UvSphere.h"

namespace orbiclast {
namespace {

constexpr float kFrameDt = 1.0f / 60.0f;
constexpr size_t kActions = 10000;
constexpr int kBeamFrames = 8;

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct World {
    World() : base(test::makeUvSphere(56, 112)) {
        GameInstance::getInstance().quality = "high";
        Scene& scene = engine.scene();
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag(Camera::kMainCameraTag);
        cam->addComponent<Camera>();
        GameObject* parent = scene.createObject("PlanetParent");
        GameObject* planet = scene.createObject("SPlanet", &parent->transform());
        planet->setTag("hole_maker");
        planet->transform().setLocalScale(glm::vec3(2.0f));
        planet->addComponent<MeshFilter>(base);
        planet->addComponent<MeshCollider>();
        hole = planet->addComponent<MakeHole>();
        hole->baseMesh = base;
        GameObject* markerParent = scene.createObject("DamagePrefabParent");
        markerParent->setTag("DamagePrefabParent");
        markers = DamageMarkers::of(*markerParent);
        history = scene.createObject("StrikeHistory")->addComponent<StrikeHistory>();
        engine.frame(kFrameDt);
        triangles = static_cast<int32_t>(base->triangleCount());
    }

    // The base mesh again and no markers, as a planet reload leaves it.
    void fresh() {
        hole->resetMesh();
        for (Transform* child : markers->gameObject().transform().children()) {
            engine.scene().destroy(&child->gameObject());
        }
        engine.frame(kFrameDt);
    }

    // Plays `count` actions the way the tools make them.
    void play(size_t count) {
        uint32_t seed = 12345;
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (size_t a = 0; a < count; ++a) {
            RaycastHit hit;
            hit.triangleIndex = static_cast<int32_t>(next() % static_cast<uint32_t>(triangles));
            const glm::vec3 dir(0.2f, -0.1f, 1.0f);
            const glm::vec3 p(static_cast<float>(next() % 400) / 100.0f - 2.0f,
                              static_cast<float>(next() % 400) / 100.0f - 2.0f, 0.0f);
            if (a % 2 == 0) {
                strikeActionBegin("ROCKET");
                markers->destroyWithin(p, 0.3f, DamageMarkers::kLaserMarker);
                hole->reMesh(dir, hit, 0.04f);
                markers->create(*rocket, p);
                strikeActionEnd();
            } else {
                strikeActionBegin("laser");
                for (int f = 0; f < kBeamFrames; ++f) {
                    hit.triangleIndex = (hit.triangleIndex + 1) % triangles;
                    hole->reMesh(dir, hit, 0.0005f);
                    if (f % 4 == 0) {
                        markers->destroyWithin(p, 0.3f, DamageMarkers::kLaserMarker);
                        markers->create(*laser, p + glm::vec3(0.01f * f, 0, 0));
                    }
                }
                strikeActionEnd();
            }
            engine.frame(kFrameDt);  // destroyed markers leave
        }
    }

    Engine engine;
    MeshRef base;
    MakeHole* hole = nullptr;
    DamageMarkers* markers = nullptr;
    StrikeHistory* history = nullptr;
    int32_t triangles = 0;
    TemplateRef rocket = DamageMarkers::registered(
        makeTemplate(std::string(DamageMarkers::kRocketMarker), [](GameObject&) {}));
    TemplateRef laser = DamageMarkers::registered(
        makeTemplate(std::string(DamageMarkers::kLaserMarker), [](GameObject&) {}));
};

// Appending one crater step inside an open action: what every beam frame pays.
void BM_RecordStep(benchmark::State& state) {
    World w;
    strikeActionBegin("laser");
    RaycastHit hit;
    hit.triangleIndex = 3;
    w.history->crater(*w.hole, {0, 0, 1}, 3, 0.0005f, kFrameDt);  // opens the action
    size_t n = 0;
    for (auto _ : state) {
        w.history->crater(*w.hole, {0, 0, 1}, 3, 0.0005f, kFrameDt);
        if (++n == 1'000'000) {
            state.PauseTiming();
            strikeActionEnd();
            w.history->clear();
            strikeActionBegin("laser");
            w.history->crater(*w.hole, {0, 0, 1}, 3, 0.0005f, kFrameDt);
            n = 0;
            state.ResumeTiming();
        }
    }
    strikeActionEnd();
}
BENCHMARK(BM_RecordStep);

template <typename F>
double median(int runs, F&& f) {
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) t.push_back(f());
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

}  // namespace
}  // namespace orbiclast

int main(int argc, char** argv) {
    using namespace orbiclast;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();

    World w;
    // Playing with and without the history listening: the difference is the recording cost,
    // checkpoints included.
    // Alternately, each from a fresh planet; the fastest of each kind, as the least disturbed
    // by whatever else the machine runs (the difference is small beside the play itself).
    double without = 1e30;
    double with = 1e30;
    for (int run = 0; run < 3; ++run) {
        for (const bool listening : {false, true}) {
            w.fresh();
            StrikeObserver::setActive(listening ? w.history : nullptr);
            w.history->clear();
            const auto a = Clock::now();
            w.play(kActions);
            const double t = ms(a, Clock::now());
            (listening ? with : without) = std::min(listening ? with : without, t);
        }
    }
    const size_t steps = w.history->steps();
    const double perStep = (with - without) * 1000.0 / static_cast<double>(steps);
    std::printf("%zu actions, %zu steps, %zu checkpoints every %zu actions, %zu markers\n",
                w.history->actions(), steps, w.history->checkpoints(), w.history->spacing(),
                w.markers->size());
    std::printf("record: %.3f us per step in play (checkpoints included)\n", perStep);

    double frameAfter = 0.0;
    const double undo = median(5, [&] {
        w.history->seek(kActions);
        w.engine.frame(kFrameDt);
        const auto a = Clock::now();
        w.history->undo();
        const auto b = Clock::now();
        w.engine.frame(kFrameDt);
        frameAfter = ms(b, Clock::now());
        return ms(a, b);
    });
    const double full = median(3, [&] {
        w.history->seek(kActions);
        w.engine.frame(kFrameDt);
        const auto a = Clock::now();
        w.history->seekFromStart(kActions - 1);
        return ms(a, Clock::now());
    });
    std::printf(
        "undo of the last of %zu actions: %.2f ms (full replay without checkpoints: "
        "%.2f ms, ratio %.1f)\n",
        kActions, undo, full, full / undo);
    std::printf("the frame after that undo (removing the markers it took away): %.2f ms\n",
                frameAfter);
    std::printf("playing the %zu actions live, without the history: %.2f ms\n", kActions, without);

    w.history->seek(kActions);
    const StrikeRecipe recipe =
        StrikeRecipe::of(w.history->record(), 2, GameInstance::getInstance().quality);
    double frameAfterRebuild = 0.0;
    const double rebuild = median(5, [&] {
        // As at start-up: a fresh planet, then the saved history on it.
        w.fresh();
        const auto a = Clock::now();
        w.history->play(recipe);
        const auto b = Clock::now();
        w.engine.frame(kFrameDt);
        frameAfterRebuild = ms(b, Clock::now());
        return ms(a, b);
    });
    std::printf("rebuild of %zu actions from a recipe: %.2f ms\n", kActions, rebuild);
    std::printf("the frame after that rebuild (removing the markers it took away): %.2f ms\n",
                frameAfterRebuild);
    const std::string text = recipe.write();
    std::string error;
    const double parse = median(5, [&] {
        const auto a = Clock::now();
        const auto parsed = StrikeRecipe::parse(text, "bench.recipe", error);
        benchmark::DoNotOptimize(parsed);
        return ms(a, Clock::now());
    });
    std::printf("reading that recipe's text (%zu bytes): %.2f ms\n", text.size(), parse);
    benchmark::Shutdown();
    return 0;
}
