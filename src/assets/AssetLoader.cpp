/*
 * Produces the game's images and runs the caller's start-up tasks on a job queue, taking images
 * from the disk cache where their stamps match. generate() does everything at once and blocks
 * until it is done. The constructor instead queues what the first frame needs, then the caller's
 * later tasks and the planets; take() collects the first group and takePlanet() each planet after
 * that. Jobs write to separate fields of one Shared object, and jobs that read another's result
 * wait for that job first. Weights set both the order of the first group and its share of the
 * progress.
 */
#include "assets/AssetLoader.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "assets/AssetCache.h"
#include "assets/CountryOutlines.h"
#include "assets/EarthNight.h"
#include "assets/JobQueue.h"
#include "assets/MenuPictures.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace orbiclast {
namespace {

using Clock = std::chrono::steady_clock;

// `weight` is a rough cost, mostly pixels times a factor. Only ratios between weights matter: they
// decide which job is queued first and how much of the progress it stands for.
struct Job {
    std::string label;
    double weight = 1.0;
    bool firstFrame = true;
    std::function<void(const ProgressFn&)> run;
};

// Sums the fractions of the jobs that count, weighted, into one non-decreasing overall
// fraction.
class ProgressMeter {
public:
    // Takes no lock and leaves sum_ and last_ alone, so it is called once, before any job can
    // report.
    void reset(std::vector<double> weights, AssetLoader::Progress sink) {
        sink_ = std::move(sink);
        weights_ = std::move(weights);
        done_.assign(weights_.size(), 0.0);
        total_ = 0.0;
        for (double w : weights_) total_ += w;
    }
    // With weights 2, 1 and 1, slot 0 at 0.5 adds 1 of 4, so the overall fraction is 0.25. The
    // slot's previous fraction is the lower bound of the clamp, so a late or smaller report
    // changes nothing.
    void report(size_t slot, float fraction) {
        std::lock_guard lock(mutex_);
        if (slot >= weights_.size()) return;
        const double f = std::clamp(static_cast<double>(fraction), done_[slot], 1.0);
        sum_ += (f - done_[slot]) * weights_[slot];
        done_[slot] = f;
        // With no weight at all there is nothing to wait for, so the result is 1 rather than a
        // division by zero.
        const auto overall = static_cast<float>(total_ > 0.0 ? std::min(sum_ / total_, 1.0) : 1.0);
        // Report in steps of 0.5 % at most, and always the end.
        if (sink_ && (overall >= last_ + 0.005f || (overall >= 1.0f && last_ < 1.0f))) {
            last_ = overall;
            // The sink runs under the mutex, which keeps its values in order. It must be quick and
            // must not call back into the meter, or it would deadlock.
            sink_(overall);
        }
    }
    // Rounding in the sum can leave the last value just under 1; this sends the closing 1 unless
    // it has already gone out.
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
    // Fraction reached by each slot, which never goes down; sum_ is these fractions times their
    // weights.
    std::vector<double> done_;
    double total_ = 0.0;
    double sum_ = 0.0;
    // The last value handed to the sink.
    float last_ = 0.0f;
};

std::string sizeTag(int w, int h) {
    return std::to_string(w) + "x" + std::to_string(h);
}

// The number and order of the values are part of the stamp. Adding an input or swapping two makes
// the existing entries stale, which is what a changed generator needs.
uint64_t stampOf(std::initializer_list<uint64_t> values) {
    uint64_t stamp = 0x4f524249u;  // bumped with the cache entry layout of generated images
    for (uint64_t v : values) stamp = AssetCache::combine(stamp, v);
    return stamp;
}

uint64_t hashText(const std::string& text) {
    return AssetCache::bulkChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The processors this process may run on (a taskset or a container limit counts).
unsigned availableCpus() {
#if defined(__linux__)
    // The affinity mask comes first because the machine's processor count ignores it. If the call
    // fails, the standard library's count is used; that may be 0 when unknown, hence the minimum
    // of 1.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned workerCount(const AssetSettings& settings) {
    const unsigned cpus = availableCpus();
    // 0 means one worker per available processor. A larger request is cut down: 8 on 4 processors
    // gives 4.
    return settings.workers ? std::min(settings.workers, cpus) : cpus;
}

// Work the first frame does not wait for yields to the frame loop and the first frame's work.
void lowerThisThreadsPriority() {
    // One call per thread is enough, as the priority is never set back.
    thread_local bool lowered = false;
    if (lowered) return;
    lowered = true;
    // On Linux a thread id here changes that thread alone, not the whole process. The 10 is an
    // absolute nice value, not a step, and if the call fails the work goes on at normal priority.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

}  // namespace

// Everything the jobs share: settings, the cache, the country documents (read and parsed at
// most once however many jobs need them) and the images made.
struct AssetLoader::Shared {
    explicit Shared(AssetSettings s) : settings(std::move(s)) {
        if (settings.useCache)
            cache.emplace(settings.cacheFolder.empty() ? AssetCache::defaultFolder()
                                                       : settings.cacheFolder);
    }

    AssetSettings settings;
    std::optional<AssetCache> cache;
    // Only counted for the log, so relaxed increments are enough.
    std::atomic<int> fromCache{0};
    ProgressMeter meter;
    Clock::time_point started = Clock::now();

    // First-frame jobs write to different members or elements of it, so they need no lock. take()
    // moves it away once they have finished.
    GeneratedAssets out;
    // One element per planet, filled by that planet's job and moved out by takePlanet().
    std::array<AssetLoader::Planet, PlanetTextures::kCount> later;
    ImageData ringCopy;   // for Saturn's menu picture, made after take() moved `out` away
    ImageData earthCopy;  // for Earth's
    // Set by earth() and read by the job for Earth's menu picture, which first waits for the Earth
    // job.
    uint64_t earthStamp = 0;
    // Planet jobs still to finish; the one that brings it to zero writes the log line.
    std::atomic<int> laterLeft{0};

    // Loads key from the cache or makes and stores it.
    template <class Make>
    ImageData cached(const std::string& key, uint64_t stamp, Make&& make) {
        // Without a cache this just calls make(). A failed store is ignored, as the image is good
        // either way.
        if (cache) {
            if (auto hit = cache->load(key, stamp)) {
                fromCache.fetch_add(1, std::memory_order_relaxed);
                return std::move(*hit);
            }
        }
        ImageData image = make();
        if (cache) cache->store(key, stamp, image);
        return image;
    }

    uint64_t outlineHash() {
        // Called for its effect: the hash is set in the same one-time step as the text. Being part
        // of the stamps, it makes Earth and its night side stale when the outline file changes.
        outlineText();
        return outlineHash_;
    }
    const TextResource& outlineText() {
        // The first caller reads the file while others wait here. Nothing changes the text
        // afterwards, so the returned reference can be used from several threads without a lock.
        std::call_once(textOnce_, [this] {
            if (settings.outlinePath.empty()) {
                outlineText_ = Resources::loadText("countries_cleaned");
            } else {
                FileRead read = Files::read(settings.outlinePath);
                outlineText_.path = settings.outlinePath;
                // An empty file counts as missing. The error text below is set in either case but
                // matters only when ok is false.
                outlineText_.ok = read.ok && !read.content.empty();
                if (read.ok) outlineText_.text = std::move(read.content);
                outlineText_.error = "not found at " + settings.outlinePath;
            }
            outlineHash_ = hashText(outlineText_.text);
        });
        return outlineText_;
    }
    // Null when the text is missing or damaged; the first caller logs why.
    const CountryOutlines* outlines() {
        // Kept apart from reading the text: stamps need only its hash, so when the images come
        // from the cache the outlines are never parsed.
        std::call_once(parseOnce_, [this] {
            const TextResource& text = outlineText();
            if (!text.ok) {
                Log::warning("country outlines: " + text.error +
                             "; Earth is drawn with invented continents (reinstall the game's "
                             "assets)");
                return;
            }
            std::string error;
            outlines_ = CountryOutlines::parse(text.text, &error);
            if (!outlines_)
                Log::error("country outlines in " + text.path + " are damaged (" + error +
                           "); Earth is drawn with invented continents");
        });
        // Points into this object, so it is valid only as long as Shared lives.
        return outlines_ ? &*outlines_ : nullptr;
    }

    // Not used for Earth's own texture, whose stamp also takes in the outline file. The menu
    // picture's stamp is built on this one.
    uint64_t planetStamp(int id, int w, int h) const {
        return stampOf({PlanetTextures::version(id), static_cast<uint64_t>(w),
                        static_cast<uint64_t>(h), settings.seed});
    }
    ImageData planet(int id, int w, int h, const ProgressFn& report) {
        // The size is part of the key, so the small moon and the full one are separate entries
        // when their sizes differ and two jobs can handle them at the same time.
        const std::string key =
            "planet_" + std::to_string(id) + "_" + PlanetTextures::name(id) + "_" + sizeTag(w, h);
        return cached(key, planetStamp(id, w, h), [&] {
            return PlanetTextures::make(id, w, h, settings.seed, nullptr, report);
        });
    }
    // The texture is represented by its stamp, which is cheaper than hashing its pixels; the ring
    // is hashed from ringCopy. For a ringed planet the sprites job must therefore have finished
    // before this is called.
    ImageData menuPicture(int id, const ImageData& texture, uint64_t textureStamp) {
        const bool ringed = PlanetList::has(id, &PlanetDescriptor::ring);
        const uint64_t stamp = stampOf(
            {MenuPictures::kVersion, textureStamp, static_cast<uint64_t>(kMenuPictureSize),
             ringed ? AssetCache::bulkChecksum(ringCopy.pixels.data(), ringCopy.pixels.size())
                    : 0});
        return cached("menu_" + std::to_string(id) + "_" + std::to_string(kMenuPictureSize), stamp,
                      [&] {
                          return MenuPictures::render(texture, kMenuPictureSize, ringed,
                                                      ringed ? &ringCopy : nullptr);
                      });
    }

    void earth(const ProgressFn& report, bool keepCopy) {
        const int pw = settings.planetWidth;
        const int ph = settings.planetHeight;
        // Set before any lookup, so it is there for the menu picture on a cache hit as well.
        earthStamp =
            stampOf({PlanetTextures::version(PlanetTextures::kEarth), static_cast<uint64_t>(pw),
                     static_cast<uint64_t>(ph), settings.seed, outlineHash()});
        const std::string tag = sizeTag(pw, ph);
        const std::string colorKey = "planet_" + std::to_string(PlanetTextures::kEarth) + "_" +
                                     PlanetTextures::name(PlanetTextures::kEarth) + "_" + tag;
        ImageData& color = out.planetTextures[PlanetTextures::kEarth];
        // Colour and mask are used only as a pair. If either is missing, both are painted again,
        // so they always come from the same run of the painter.
        std::optional<ImageData> hitColor, hitMask;
        if (cache) {
            hitColor = cache->load(colorKey, earthStamp);
            if (hitColor) hitMask = cache->load("earth_ocean_mask_" + tag, earthStamp);
        }
        if (hitColor && hitMask) {
            color = std::move(*hitColor);
            out.earthOceanMask = std::move(*hitMask);
            fromCache.fetch_add(2, std::memory_order_relaxed);
        } else {
            auto made = PlanetTextures::makeEarth(pw, ph, settings.seed, outlines(), report);
            if (cache) {
                cache->store(colorKey, earthStamp, made.color);
                cache->store("earth_ocean_mask_" + tag, earthStamp, made.oceanMask);
            }
            color = std::move(made.color);
            out.earthOceanMask = std::move(made.oceanMask);
        }
        // The menu picture is made later, when take() may already have moved `out` away.
        if (keepCopy) earthCopy = color;
    }

    // Earth's night side from the outlines and the population table; nothing without them.
    void night() {
        // Never wider than 1024 and always half as high: a planet width of 2048 gives 1024x512,
        // one of 512 gives 512x256. The minimum height of 1 covers a width of 1.
        const int nw = std::min(settings.planetWidth, 1024);
        const int nh = std::max(1, nw / 2);
        const TextResource& text = outlineText();
        const TextResource table = Resources::loadText("countries_population");
        // Returning here leaves both night images in `out` as they were, with nothing stored.
        if (!text.ok || !table.ok) return;
        // Both source texts are hashed into the stamp, so an edit to the outlines or to the
        // population table repaints the night side.
        const uint64_t stamp =
            stampOf({EarthNight::kVersion, static_cast<uint64_t>(nw), static_cast<uint64_t>(nh),
                     settings.seed, outlineHash(), hashText(table.text)});
        const std::string tag = sizeTag(nw, nh);
        if (cache) {
            auto lights = cache->load("earth_night_" + tag, stamp);
            // The ids are looked up only after the lights were found, since one without the other
            // is no use.
            auto ids = lights ? cache->load("earth_country_ids_" + tag, stamp) : std::nullopt;
            if (lights && ids) {
                out.earthNightLights = std::move(*lights);
                out.earthCountryIds = std::move(*ids);
                fromCache.fetch_add(2, std::memory_order_relaxed);
                return;
            }
        }
        const CountryOutlines* parsed = outlines();
        const auto population = CountryOutlines::parsePopulation(table.text);
        if (!parsed || !population) return;  // the country map reports damaged data
        EarthNight made = EarthNight::paint(*parsed, *population, nw, nh, settings.seed);
        if (cache) {
            cache->store("earth_night_" + tag, stamp, made.lights);
            cache->store("earth_country_ids_" + tag, stamp, made.countryIds);
        }
        out.earthNightLights = std::move(made.lights);
        out.earthCountryIds = std::move(made.countryIds);
    }

    void clouds(const ProgressFn& report) {
        const int cw = settings.cloudWidth;
        const int ch = settings.cloudHeight;
        // The seed and both sides go into the stamp; the key shows only the size.
        const uint64_t stamp = stampOf({Sprites::kVersion, static_cast<uint64_t>(cw),
                                        static_cast<uint64_t>(ch), settings.seed});
        out.clouds = cached("clouds_" + sizeTag(cw, ch), stamp,
                            [&] { return Sprites::clouds(cw, ch, settings.seed, report); });
    }

    // The small images are cheap; one job makes them all.
    void sprites(const ProgressFn& report, bool keepRing) {
        // Makes the ring, the markers and the tool icons in turn, each with its own key and stamp,
        // so changing the icon size leaves cached markers valid.
        const AssetSettings& s = settings;
        const uint64_t ringStamp =
            stampOf({Sprites::kVersion, static_cast<uint64_t>(s.ringWidth), s.seed});
        out.ring = cached("ring_" + std::to_string(s.ringWidth), ringStamp,
                          [&] { return Sprites::ring(s.ringWidth, 8, s.seed); });
        // Copied now because ringed planets read it after take() may have emptied `out`.
        if (keepRing) ringCopy = out.ring;
        for (int k = 0; k < Sprites::kMarkerCount; ++k) {
            const auto kind = static_cast<MarkerSprite>(k);
            const uint64_t stamp = stampOf({Sprites::kVersion, static_cast<uint64_t>(k),
                                            static_cast<uint64_t>(s.markerSize), s.seed});
            out.markers[static_cast<size_t>(k)] =
                cached(std::string("marker_") + Sprites::markerName(kind) + "_" +
                           std::to_string(s.markerSize),
                       stamp, [&] { return Sprites::marker(kind, s.markerSize, s.seed); });
        }
        // Ring and markers count as 40 % of this job; the queue wrapper reports the end.
        report(0.4f);
        for (int t = 0; t < ToolIcons::kCount; ++t) {
            // No seed here, unlike the markers: the icon maker is not given one.
            const uint64_t stamp = stampOf(
                {ToolIcons::kVersion, static_cast<uint64_t>(t), static_cast<uint64_t>(s.iconSize)});
            out.toolIcons[static_cast<size_t>(t)] = cached(
                std::string("icon_") + ToolIcons::toolName(t) + "_" + std::to_string(s.iconSize),
                stamp, [&] { return ToolIcons::make(t, s.iconSize); });
        }
    }

    double planetWeight() const {
        // Converted to double first, so the product of the sides cannot overflow an int.
        return static_cast<double>(settings.planetWidth) * settings.planetHeight;
    }
    double spritesWeight() const {
        // The 8 is the ring's height as passed in sprites(); the other terms are rough estimates.
        return static_cast<double>(settings.ringWidth) * 8 +
               4.0 * settings.markerSize * settings.markerSize +
               10.0 * settings.iconSize * settings.iconSize;
    }

    // The jobs of every start: Earth, its night side, the clouds and the small images. `keep`:
    // keep the copies that jobs made later read (Earth's picture, the ring's).
    void addSurfaceJobs(std::vector<Job>& jobs, bool keep) {
        // The order of these four matters: the constructor finds Earth at position 0 and the
        // sprites at 3. Putting a job in between would make the later planets wait for the wrong
        // one.
        jobs.push_back({"Earth", planetWeight() * 2.0, true,
                        [this, keep](const ProgressFn& report) { earth(report, keep); }});
        // The same size rule as in night(), so the weight follows the pixels really painted.
        const int side = std::min(settings.planetWidth, 1024);
        const double nightPixels = side * std::max(1, side / 2);
        jobs.push_back(
            {"Earth at night", nightPixels * 3.0, true, [this](const ProgressFn&) { night(); }});
        jobs.push_back({"clouds", static_cast<double>(settings.cloudWidth) * settings.cloudHeight,
                        true, [this](const ProgressFn& report) { clouds(report); }});
        jobs.push_back({"sprites", spritesWeight(), true,
                        [this, keep](const ProgressFn& report) { sprites(report, keep); }});
    }

private:
    std::once_flag textOnce_;
    TextResource outlineText_;
    uint64_t outlineHash_ = 0;
    std::once_flag parseOnce_;
    std::optional<CountryOutlines> outlines_;
};

// Blocks until everything is made. No copies are kept, because no menu pictures are rendered here.
GeneratedAssets AssetLoader::generate(const AssetSettings& settings, const Progress& progress) {
    Shared s(settings);
    const int pw = settings.planetWidth;
    const int ph = settings.planetHeight;
    std::vector<Job> jobs;
    s.addSurfaceJobs(jobs, false);
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        // Already queued with the surface jobs.
        if (id == PlanetTextures::kEarth) continue;
        jobs.push_back({PlanetTextures::name(id), s.planetWeight(), true,
                        [&s, id, pw, ph](const ProgressFn& report) {
                            s.out.planetTextures[static_cast<size_t>(id)] =
                                s.planet(id, pw, ph, report);
                        }});
    }
    // Sorted before the weights are read, so that a job's place in this list is also its meter
    // slot and its queue number.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Job& a, const Job& b) { return a.weight > b.weight; });
    std::vector<double> weights;
    for (const Job& job : jobs) weights.push_back(job.weight);
    s.meter.reset(std::move(weights), progress);

    // At least 1, as there are always jobs and workerCount() is never 0; `workers - 1` below
    // therefore cannot wrap around.
    const unsigned workers = std::min<unsigned>(workerCount(settings), jobs.size());
    {
        // The queue lives in this inner block, so it is gone before `out` is moved. Its closures
        // refer to `s` and `jobs`, which outlive it.
        JobQueue queue;
        for (size_t j = 0; j < jobs.size(); ++j) {
            queue.add([&s, &jobs, j] {
                jobs[j].run([&s, j](float f) { s.meter.report(j, f); });
                // Jobs served from the cache, and those that take no progress callback, would
                // otherwise never count as complete.
                s.meter.report(j, 1.0f);
            });
        }
        queue.start(workers - 1);
        // The calling thread is one of the workers.
        for (size_t j = 0; j < jobs.size(); ++j) queue.runOrWait(j);
    }
    s.meter.finish();

    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.started).count();
    Log::info("generated assets in " + std::to_string(ms) + " ms on " + std::to_string(workers) +
              " threads (" + std::to_string(s.fromCache.load()) + " images from the cache)");
    // A member is not moved on return by itself; without std::move the images would be copied.
    return std::move(s.out);
}

AssetLoader::AssetLoader(AssetSettings settings, std::vector<Task> tasks)
    : shared_(std::make_shared<Shared>(std::move(settings))),
      progress_(std::make_shared<std::atomic<float>>(0.0f)),
      queue_(std::make_unique<JobQueue>()) {
    // The jobs below hold this plain reference, so shared_ must outlive any running job.
    Shared& s = *shared_;
    const int pw = s.settings.planetWidth;
    const int ph = s.settings.planetHeight;
    // The moon's texture dresses the satellite, a few dozen pixels wide: an eighth of the size
    // looks the same there until the full texture replaces it.
    const int sw = std::max(16, pw / 8);
    // A 2048x1024 planet gives a moon of 256x128; the minimums keep tiny settings at 16x8.
    const int sh = std::max(8, ph / 8);

    std::vector<Job> first;
    s.addSurfaceJobs(first, true);
    // Goes into `out` for the first frame. The full-size moon is made by its planet job and handed
    // over through takePlanet().
    first.push_back(
        {std::string(PlanetTextures::name(PlanetList::kMoon)) + ", small",
         static_cast<double>(sw) * sh * 2.0, true, [&s, sw, sh](const ProgressFn& report) {
             s.out.planetTextures[PlanetList::kMoon] = s.planet(PlanetList::kMoon, sw, sh, report);
         }});
    std::vector<std::function<void()>> firstTasks;
    std::vector<std::function<void()>> laterTasks;
    std::vector<size_t> firstTaskIndex, laterTaskIndex;
    // Splits the caller's tasks by urgency and remembers each one's original index, which is the
    // number taskDone() and waitTask() accept.
    for (size_t t = 0; t < tasks.size(); ++t) {
        if (tasks[t].firstFrame) {
            first.push_back({tasks[t].label, tasks[t].weight, true,
                             [run = std::move(tasks[t].run)](const ProgressFn&) { run(); }});
            firstTaskIndex.push_back(t);
        } else {
            laterTasks.push_back(std::move(tasks[t].run));
            laterTaskIndex.push_back(t);
        }
    }
    // The longest first, so the last to finish is not a long one begun late. Tasks keep their
    // index through the sort by their label's place.
    std::vector<size_t> order(first.size());
    // Indices are sorted instead of the jobs, because the positions of Earth, the sprites and the
    // caller's tasks in `first` are needed again below.
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return first[a].weight > first[b].weight; });
    std::vector<double> weights;
    for (size_t i : order) weights.push_back(first[i].weight);
    // The sink holds its own share of progress_. A relaxed store is enough, as the number stands
    // alone and guards no other data.
    s.meter.reset(std::move(weights),
                  [p = progress_](float f) { p->store(f, std::memory_order_relaxed); });

    taskJobs_.assign(tasks.size(), 0);
    // Entries below this index are built in: the four surface jobs and the small moon, so 5. The
    // caller's tasks follow.
    const size_t builtIn = first.size() - firstTaskIndex.size();
    // The constructor returns while the jobs are still running, so the list cannot stay a local;
    // each closure shares ownership of it.
    std::shared_ptr<std::vector<Job>> firstJobs =
        std::make_shared<std::vector<Job>>(std::move(first));
    // `i` is the place in `first`, `slot` the place after sorting, which is also the meter's slot.
    // With 5 built-in jobs, i = 6 is the second first-frame task, so its queue number is stored
    // under firstTaskIndex[1].
    for (size_t slot = 0; slot < order.size(); ++slot) {
        const size_t i = order[slot];
        const size_t job = queue_->add([&s, firstJobs, i, slot] {
            (*firstJobs)[i].run([&s, slot](float f) { s.meter.report(slot, f); });
            s.meter.report(slot, 1.0f);
        });
        firstFrameJobs_.push_back(job);
        if (i >= builtIn) taskJobs_[firstTaskIndex[i - builtIn]] = job;
    }
    // Looks up the slot where position 3 of `first` landed, then that slot's queue number. `order`
    // holds every index, so the search always succeeds.
    const size_t spritesJob = firstFrameJobs_[static_cast<size_t>(
        std::find(order.begin(), order.end(), size_t{3}) - order.begin())];
    const size_t earthJob = firstFrameJobs_[static_cast<size_t>(
        std::find(order.begin(), order.end(), size_t{0}) - order.begin())];

    // The later work: the caller's tasks (the music), then the planets in catalogue order.
    for (size_t k = 0; k < laterTasks.size(); ++k) {
        taskJobs_[laterTaskIndex[k]] = queue_->add(std::move(laterTasks[k]));
    }
    JobQueue* queue = queue_.get();
    // One count per planet, Earth included, although its job makes only the menu picture.
    s.laterLeft.store(PlanetTextures::kCount, std::memory_order_relaxed);
    auto laterDone = [&s] {
        // fetch_sub returns the value before the subtraction, so only the last job to finish sees
        // 1 and logs.
        if (s.laterLeft.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.started).count();
        Log::info("made the other planets and the menu pictures " + std::to_string(ms) +
                  " ms after the start (" + std::to_string(s.fromCache.load()) +
                  " images from the cache)");
    };
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        const size_t slot = static_cast<size_t>(id);
        if (id == PlanetTextures::kEarth) {
            // Earth's texture already goes out through take(), so `later` gets only its menu
            // picture.
            planetJobs_[slot] = queue_->add([&s, queue, earthJob, laterDone] {
                // earthCopy and earthStamp are written by the Earth job and may be read only after
                // it.
                queue->runOrWait(earthJob);
                s.later[PlanetTextures::kEarth].menuPicture =
                    s.menuPicture(PlanetTextures::kEarth, s.earthCopy, s.earthStamp);
                // Nothing reads the copy after this, so its memory is released at once.
                s.earthCopy = ImageData();
                laterDone();
            });
            continue;
        }
        planetJobs_[slot] = queue_->add([&s, queue, spritesJob, id, pw, ph, laterDone] {
            Planet& planet = s.later[static_cast<size_t>(id)];
            // The empty callback keeps the later planets out of the progress, which covers the
            // first frame only.
            planet.texture = s.planet(id, pw, ph, {});
            // The ring is among the sprites.
            if (PlanetList::has(id, &PlanetDescriptor::ring)) queue->runOrWait(spritesJob);
            planet.menuPicture = s.menuPicture(id, planet.texture, s.planetStamp(id, pw, ph));
            laterDone();
        });
    }

    // Queue numbers count up from 0 and the first-frame jobs were added first, so any number from
    // here on is later work.
    const size_t firstCount = firstFrameJobs_.size();
    // No thread is subtracted as in generate(): the calling thread goes on with its own work and
    // joins in only when it waits for something.
    queue_->start(std::min<unsigned>(workerCount(s.settings), queue_->size()),
                  [firstCount](size_t job) {
                      if (job >= firstCount) lowerThisThreadsPriority();
                  });
}

// Jobs refer to shared_ by plain reference, so they are called off before the members are
// destroyed.
AssetLoader::~AssetLoader() {
    cancel();
}

void AssetLoader::cancel() {
    if (queue_) queue_->cancel();
}

// Looks at the first-frame jobs alone; planets and later tasks still in progress do not hold it
// back.
bool AssetLoader::ready() const {
    return std::all_of(firstFrameJobs_.begin(), firstFrameJobs_.end(),
                       [this](size_t job) { return queue_->done(job); });
}

// Waits for the first-frame jobs, running those not yet begun on the calling thread. The images
// are moved out, so call it once.
GeneratedAssets AssetLoader::take() {
    for (size_t job : firstFrameJobs_) queue_->runOrWait(job);
    // Brings the progress to exactly 1 even if rounding left it short.
    shared_->meter.finish();
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - shared_->started)
            .count();
    Log::info("made the first frame's images in " + std::to_string(ms) + " ms (" +
              std::to_string(shared_->fromCache.load()) + " from the cache)");
    return std::move(shared_->out);
}

// The range test comes first, as it guards the array index. For Earth, true means that the menu
// picture is there.
bool AssetLoader::planetReady(int id) const {
    return id >= 0 && id < PlanetTextures::kCount &&
           queue_->done(planetJobs_[static_cast<size_t>(id)]);
}

// Hands out each planet once. It returns nothing for an unknown id, a planet already taken, one
// unfinished when `wait` is false, or a wait that did not succeed. planetTaken_ has no lock, so
// calls must come from one thread at a time.
std::optional<AssetLoader::Planet> AssetLoader::takePlanet(int id, bool wait) {
    if (id < 0 || id >= PlanetTextures::kCount) return std::nullopt;
    const auto slot = static_cast<size_t>(id);
    if (planetTaken_[slot]) return std::nullopt;
    if (!queue_->done(planetJobs_[slot])) {
        if (!wait || !queue_->runOrWait(planetJobs_[slot])) return std::nullopt;
    }
    // Marked only now, so a caller that came too early can ask again.
    planetTaken_[slot] = true;
    return std::move(shared_->later[slot]);
}

// Only waits: the planet is not marked as taken and can still be collected with takePlanet().
void AssetLoader::waitPlanet(int id) {
    if (id >= 0 && id < PlanetTextures::kCount)
        queue_->runOrWait(planetJobs_[static_cast<size_t>(id)]);
}

// `task` is the index in the list given to the constructor, translated to a queue number here. An
// unknown index is never done.
bool AssetLoader::taskDone(size_t task) const {
    return task < taskJobs_.size() && queue_->done(taskJobs_[task]);
}

// Returns at once for an unknown index; otherwise the calling thread may run the task itself.
void AssetLoader::waitTask(size_t task) {
    if (task < taskJobs_.size()) queue_->runOrWait(taskJobs_[task]);
}

}  // namespace orbiclast
