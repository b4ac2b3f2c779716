// Earth's country lookup and map redraw on the real outline data, each beside the plain design
// measured in the same run: the lookup beside the walk over every polygon of every country,
// the redraw beside the same redraw thinning its rings with the quadratic rule. Prints:
//   country lookup land: ours X us, plain Y us, ratio R
//   country lookup sea: ours X us, plain Y us, ratio R
//   country redraw: ours X ms, plain Y ms, ratio R
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "assets/CountryOutlines.h"
#include "countries/CountryFinder.h"
#include "countries/CountryLookup.h"
#include "countries/RingThinning.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "state/GameInstance.h"

using namespace orbiclast;
using Clock = std::chrono::steady_clock;

namespace {

double since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

volatile int sink = 0;

}  // namespace

int main() {
    Log::setStderrLevel(LogLevel::Warning);
    Scene scene("bench");
    CountryFinder* finder = scene.createObject("SPlanet")->addComponent<CountryFinder>();
    scene.flushLifecycle();  // loads the resources and draws Earth's map
    auto& countries = GameInstance::getInstance().countries;
    if (countries.empty()) {
        std::fprintf(stderr, "no countries loaded\n");
        return 1;
    }

    // Random points split into land and sea by the plain walk (untimed).
    std::mt19937 random(7);
    std::uniform_real_distribution<float> lon(-180.0f, 180.0f);
    std::uniform_real_distribution<float> lat(-90.0f, 90.0f);
    std::vector<glm::vec2> land;
    std::vector<glm::vec2> sea;
    while (land.size() < 400 || sea.size() < 400) {
        const glm::vec2 p(lon(random), lat(random));
        auto& bucket = CountryLookup::findPlain(countries, p.x, p.y) >= 0 ? land : sea;
        if (bucket.size() < 400) bucket.push_back(p);
    }

    CountryLookup lookup;
    auto start = Clock::now();
    lookup.build(countries);
    const double buildSeconds = since(start);

    for (const auto& [name, points] : {std::pair{"land", &land}, std::pair{"sea", &sea}}) {
        constexpr int kRounds = 200;
        start = Clock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const glm::vec2& p : *points) sink = sink + lookup.find(p.x, p.y);
        const double ours = since(start) / (kRounds * static_cast<double>(points->size()));
        start = Clock::now();
        for (const glm::vec2& p : *points)
            sink = sink + CountryLookup::findPlain(countries, p.x, p.y);
        const double plain = since(start) / static_cast<double>(points->size());
        std::printf("country lookup %s: ours %.2f us, plain %.1f us, ratio %.0f\n", name,
                    ours * 1e6, plain * 1e6, plain / ours);
    }
    std::printf("country lookup index: built in %.1f ms, %.1f MB\n", buildSeconds * 1e3,
                static_cast<double>(lookup.memoryBytes()) / 1e6);

    // Redraw: the scene work of a reload (destroy, then draw again), then the thinning alone.
    constexpr int kRedraws = 10;
    double redraw = 0.0;
    for (int i = 0; i < kRedraws; ++i) {
        finder->resetState();
        scene.endOfFrameDestroy();
        start = Clock::now();
        finder->redrawMap();
        redraw += since(start);
    }
    redraw /= kRedraws;
    // The rings as the file has them, before thinning.
    std::vector<std::vector<glm::vec2>> rings;
    if (auto outlines = CountryOutlines::load(CountryOutlines::defaultPath())) {
        for (const auto& country : outlines->countries) {
            const CountryOutlines::Ring* largest = nullptr;
            for (const auto& polygon : country.polygons)
                if (!largest || polygon[0].size() > largest->size()) largest = &polygon[0];
            if (largest) rings.push_back(*largest);
        }
    }
    start = Clock::now();
    for (const auto& ring : rings)
        sink = sink + static_cast<int>(RingThinning::minify(ring).size());
    const double hashed = since(start);
    start = Clock::now();
    for (const auto& ring : rings)
        sink = sink + static_cast<int>(RingThinning::minifyPlain(ring).size());
    const double quadratic = since(start);
    const double plain = redraw - hashed + quadratic;
    std::printf("country thinning: hashed %.1f ms, quadratic %.1f ms\n", hashed * 1e3,
                quadratic * 1e3);
    std::printf("country redraw: ours %.1f ms, plain %.1f ms, ratio %.1f\n", redraw * 1e3,
                plain * 1e3, plain / redraw);
    return 0;
}
