#include "content/AssetLoader.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "content/AssetCache.h"
#include "content/CountryOutlines.h"
#include "content/EarthNight.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace orbiclast {
namespace {

struct Job {
    std::string label;
    double weight = 1.0;
    std::function<void(const ProgressFn&)> run;
};

// Sums the jobs' fractions, weighted, into one non-decreasing overall fraction.
class ProgressMeter {
public:
    ProgressMeter(const std::vector<Job>& jobs, AssetLoader::Progress sink)
        : sink_(std::move(sink)), done_(jobs.size(), 0.0) {
        for (const auto& job : jobs) total_ += job.weight;
        weights_.reserve(jobs.size());
        for (const auto& job : jobs) weights_.push_back(job.weight);
    }
    void report(size_t job, float fraction) {
        std::lock_guard lock(mutex_);
        const double f = std::clamp(static_cast<double>(fraction), done_[job], 1.0);
        sum_ += (f - done_[job]) * weights_[job];
        done_[job] = f;
        const auto overall = static_cast<float>(total_ > 0.0 ? std::min(sum_ / total_, 1.0) : 1.0);
        // Report in steps of 0.5 % at most, and always the end.
        if (sink_ && (overall >= last_ + 0.005f || (overall >= 1.0f && last_ < 1.0f))) {
            last_ = overall;
            sink_(overall);
        }
    }
    void finish() {
        std::lock_guard lock(mutex_);
        if (sink_ && last_ < 1.0f) {
            last_ = 1.0f;
            sink_(1.0f);
        }
    }

private:
    AssetLoader::Progress sink_;
    std::mutex mutex_;
    std::vector<double> weights_;
    std::vector<double> done_;
    double total_ = 0.0;
    double sum_ = 0.0;
    float last_ = 0.0f;
};

std::string readText(const std::string& path) {
    FileRead read = Files::read(path);
    return read.ok ? std::move(read.content) : std::string();
}

std::string sizeTag(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

uint64_t stampOf(std::initializer_list<uint64_t> values) {
    uint64_t stamp = 0x4f524249u;  // bumped with the cache entry layout of generated images
    for (uint64_t v : values) stamp = AssetCache::combine(stamp, v);
    return stamp;
}

}  // namespace

GeneratedAssets AssetLoader::generate(const AssetSettings& settings, const Progress& progress) {
    const auto started = std::chrono::steady_clock::now();
    GeneratedAssets out;
    std::optional<AssetCache> cache;
    if (settings.useCache)
        cache.emplace(settings.cacheFolder.empty() ? AssetCache::defaultFolder()
                                                   : settings.cacheFolder);
    std::atomic<int> fromCache{0};

    // Loads key from the cache or makes and stores it.
    auto cached = [&](const std::string& key, uint64_t stamp, auto&& make) -> ImageData {
        if (cache) {
            if (auto hit = cache->load(key, stamp)) {
                fromCache.fetch_add(1, std::memory_order_relaxed);
                return std::move(*hit);
            }
        }
        ImageData image = make();
        if (cache) cache->store(key, stamp, image);
        return image;
    };

    const int pw = settings.planetWidth;
    const int ph = settings.planetHeight;
    const double planetWeight = static_cast<double>(pw) * ph;
    std::vector<Job> jobs;

    jobs.push_back(
        {"Earth", planetWeight * 2.0, [&, pw, ph](const ProgressFn& report) {
             // The outlines are a game resource: found wherever the assets folder is.
             std::string path = settings.outlinePath;
             std::string text;
             std::string missing;
             if (path.empty()) {
                 TextResource resource = Resources::loadText("countries_cleaned");
                 path = resource.path;
                 text = std::move(resource.text);
                 missing = resource.error;
             } else {
                 text = readText(path);
                 missing = "not found at " + path;
             }
             const uint64_t inputHash =
                 AssetCache::checksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
             const uint64_t stamp = stampOf({PlanetTextures::version(PlanetTextures::kEarth),
                                             static_cast<uint64_t>(pw), static_cast<uint64_t>(ph),
                                             settings.seed, inputHash});
             const std::string tag = sizeTag(pw, ph);
             if (cache) {
                 auto color = cache->load("planet_2_Earth_" + tag, stamp);
                 auto mask = cache->load("earth_ocean_mask_" + tag, stamp);
                 if (color && mask) {
                     out.planetTextures[PlanetTextures::kEarth] = std::move(*color);
                     out.earthOceanMask = std::move(*mask);
                     fromCache.fetch_add(2, std::memory_order_relaxed);
                     return;
                 }
             }
             std::optional<CountryOutlines> outlines;
             if (text.empty()) {
                 Log::warning("country outlines: " + missing +
                              "; Earth is drawn with invented continents (reinstall the game's "
                              "assets)");
             } else {
                 std::string error;
                 outlines = CountryOutlines::parse(text, &error);
                 if (!outlines)
                     Log::error("country outlines in " + path + " are damaged (" + error +
                                "); Earth is drawn with invented continents");
             }
             auto earth = PlanetTextures::makeEarth(pw, ph, settings.seed,
                                                    outlines ? &*outlines : nullptr, report);
             if (cache) {
                 cache->store("planet_2_Earth_" + tag, stamp, earth.color);
                 cache->store("earth_ocean_mask_" + tag, stamp, earth.oceanMask);
             }
             out.planetTextures[PlanetTextures::kEarth] = std::move(earth.color);
             out.earthOceanMask = std::move(earth.oceanMask);
         }});

    // Earth's night side from the outlines and the population table; nothing without them.
    const int nw = std::min(pw, 1024);
    const int nh = std::max(1, nw / 2);
    jobs.push_back(
        {"Earth at night", static_cast<double>(nw) * nh * 3.0, [&, nw, nh](const ProgressFn&) {
             const std::string outlinePath = settings.outlinePath;
             TextResource outlinesText;
             if (outlinePath.empty()) {
                 outlinesText = Resources::loadText("countries_cleaned");
             } else {
                 outlinesText.text = readText(outlinePath);
                 outlinesText.ok = !outlinesText.text.empty();
             }
             const TextResource table = Resources::loadText("countries_population");
             if (!outlinesText.ok || !table.ok) return;
             auto bytes = [](const std::string& t) {
                 return AssetCache::checksum(reinterpret_cast<const uint8_t*>(t.data()), t.size());
             };
             const uint64_t stamp = stampOf({EarthNight::kVersion, static_cast<uint64_t>(nw),
                                             static_cast<uint64_t>(nh), settings.seed,
                                             bytes(outlinesText.text), bytes(table.text)});
             const std::string tag = sizeTag(nw, nh);
             if (cache) {
                 auto lights = cache->load("earth_night_" + tag, stamp);
                 auto ids = cache->load("earth_country_ids_" + tag, stamp);
                 if (lights && ids) {
                     out.earthNightLights = std::move(*lights);
                     out.earthCountryIds = std::move(*ids);
                     fromCache.fetch_add(2, std::memory_order_relaxed);
                     return;
                 }
             }
             const auto outlines = CountryOutlines::parse(outlinesText.text);
             const auto population = CountryOutlines::parsePopulation(table.text);
             if (!outlines || !population) return;  // the country map reports damaged data
             EarthNight night = EarthNight::paint(*outlines, *population, nw, nh, settings.seed);
             if (cache) {
                 cache->store("earth_night_" + tag, stamp, night.lights);
                 cache->store("earth_country_ids_" + tag, stamp, night.countryIds);
             }
             out.earthNightLights = std::move(night.lights);
             out.earthCountryIds = std::move(night.countryIds);
         }});

    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        if (id == PlanetTextures::kEarth) continue;
        jobs.push_back(
            {PlanetTextures::name(id), planetWeight, [&, id, pw, ph](const ProgressFn& report) {
                 const std::string key = "planet_" + std::to_string(id) + "_" +
                                         PlanetTextures::name(id) + "_" + sizeTag(pw, ph);
                 const uint64_t stamp =
                     stampOf({PlanetTextures::version(id), static_cast<uint64_t>(pw),
                              static_cast<uint64_t>(ph), settings.seed});
                 out.planetTextures[static_cast<size_t>(id)] = cached(key, stamp, [&] {
                     return PlanetTextures::make(id, pw, ph, settings.seed, nullptr, report);
                 });
             }});
    }

    const int cw = settings.cloudWidth;
    const int ch = settings.cloudHeight;
    jobs.push_back({"clouds", static_cast<double>(cw) * ch, [&, cw, ch](const ProgressFn& report) {
                        const uint64_t stamp =
                            stampOf({Sprites::kVersion, static_cast<uint64_t>(cw),
                                     static_cast<uint64_t>(ch), settings.seed});
                        out.clouds = cached("clouds_" + sizeTag(cw, ch), stamp, [&] {
                            return Sprites::clouds(cw, ch, settings.seed, report);
                        });
                    }});

    // The small images are cheap; one job makes them all.
    const double smallWeight = static_cast<double>(settings.ringWidth) * 8 +
                               4.0 * settings.markerSize * settings.markerSize +
                               10.0 * settings.iconSize * settings.iconSize;
    jobs.push_back(
        {"sprites", smallWeight, [&](const ProgressFn& report) {
             const uint64_t ringStamp = stampOf(
                 {Sprites::kVersion, static_cast<uint64_t>(settings.ringWidth), settings.seed});
             out.ring = cached("ring_" + std::to_string(settings.ringWidth), ringStamp,
                               [&] { return Sprites::ring(settings.ringWidth, 8, settings.seed); });
             for (int k = 0; k < Sprites::kMarkerCount; ++k) {
                 const auto kind = static_cast<MarkerSprite>(k);
                 const uint64_t stamp =
                     stampOf({Sprites::kVersion, static_cast<uint64_t>(k),
                              static_cast<uint64_t>(settings.markerSize), settings.seed});
                 out.markers[static_cast<size_t>(k)] = cached(
                     std::string("marker_") + Sprites::markerName(kind) + "_" +
                         std::to_string(settings.markerSize),
                     stamp,
                     [&] { return Sprites::marker(kind, settings.markerSize, settings.seed); });
             }
             report(0.4f);
             for (int t = 0; t < ToolIcons::kCount; ++t) {
                 const uint64_t stamp = stampOf({ToolIcons::kVersion, static_cast<uint64_t>(t),
                                                 static_cast<uint64_t>(settings.iconSize)});
                 out.toolIcons[static_cast<size_t>(t)] =
                     cached(std::string("icon_") + ToolIcons::toolName(t) + "_" +
                                std::to_string(settings.iconSize),
                            stamp, [&] { return ToolIcons::make(t, settings.iconSize); });
             }
         }});

    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.weight > b.weight; });
    ProgressMeter meter(jobs, progress);

    unsigned workers =
        settings.workers ? settings.workers : std::max(1u, std::thread::hardware_concurrency());
    workers = std::min<unsigned>(workers, static_cast<unsigned>(jobs.size()));
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t j = next.fetch_add(1); j < jobs.size(); j = next.fetch_add(1)) {
            jobs[j].run([&meter, j](float f) { meter.report(j, f); });
            meter.report(j, 1.0f);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < workers; ++i) threads.emplace_back(work);
    work();  // the calling thread is one of the workers
    for (auto& t : threads) t.join();
    meter.finish();

    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    Log::info("generated assets in " + std::to_string(ms) + " ms on " + std::to_string(workers) +
              " threads (" + std::to_string(fromCache.load()) + " images from the cache)");
    return out;
}

AssetLoader::AssetLoader(AssetSettings settings)
    : result_(std::async(std::launch::async, [this, s = std::move(settings)] {
          return generate(s, [this](float f) { progress_.store(f, std::memory_order_relaxed); });
      })) {}

AssetLoader::~AssetLoader() {
    if (result_.valid()) result_.wait();
}

bool AssetLoader::ready() const {
    return result_.valid() &&
           result_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

GeneratedAssets AssetLoader::take() {
    return result_.get();
}

}  // namespace orbiclast
