#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/GeneratedAssets.h"

namespace orbiclast {

class JobQueue;

// Makes every generated image, on worker threads, loading what the asset cache already holds
// and storing what it had to make.
//
// Two ways to use it:
//   - generate(): blocks the calling thread until every image is made (tools, tests, headless
//     runs);
//   - an AssetLoader object, for a window start: at construction it starts, in the
//     background, first what the first frame of the game shows (Earth with its night side and
//     ocean mask, clouds, ring, markers, icons, and Mercury at a small size for the satellite,
//     which is drawn a few dozen pixels wide), then everything else: every other planet at full
//     size and every planet's menu picture. The frame loop polls progress() and ready(), which
//     follow the first part only, and take()s it; the later images are taken one by one as
//     they are made, or at once on first use (takePlanet with wait).
class AssetLoader {
public:
    // Called from the worker threads, one call at a time, with a fraction in [0, 1] that never
    // decreases; the last call is 1. Keep it short (store the value, do not draw).
    using Progress = std::function<void(float)>;
    static constexpr int kMenuPictureSize = 128;

    static GeneratedAssets generate(const AssetSettings& settings, const Progress& progress = {});

    // Work of the caller's that shares the workers: `firstFrame` tasks count towards
    // progress() and ready(), the others run with the later images. A task writes its result
    // where it likes; taskDone() tells when that is safe to read.
    struct Task {
        std::string label;
        double weight = 1.0;  // about the pixel count of an image taking as long
        bool firstFrame = true;
        std::function<void()> run;
    };

    explicit AssetLoader(AssetSettings settings = {}, std::vector<Task> tasks = {});
    // Drops the later work not yet begun and waits for what is running.
    ~AssetLoader();
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    float progress() const { return progress_->load(std::memory_order_relaxed); }
    bool ready() const;
    // The first frame's images (the later planets' slots hold Mercury's small texture at 0
    // and nothing elsewhere). Blocks until ready; call once.
    GeneratedAssets take();

    // A planet's full-size texture and its menu picture (Earth's texture is in take()).
    struct Planet {
        ImageData texture;  // empty for Earth
        ImageData menuPicture;
    };
    bool planetReady(int id) const;
    // The planet's images once, when made (or, with `wait`, made here now when no worker has
    // begun them, waited for when one has); nullopt when not ready, already taken, or dropped.
    std::optional<Planet> takePlanet(int id, bool wait);
    // Blocks until the planet's images are made (here, when no worker has begun them).
    void waitPlanet(int id);
    bool taskDone(size_t task) const;
    void waitTask(size_t task);
    // Drops what no worker has begun and waits for the running work (e.g. at exit).
    void cancel();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::shared_ptr<std::atomic<float>> progress_;
    std::unique_ptr<JobQueue> queue_;
    std::vector<size_t> firstFrameJobs_;
    std::array<size_t, PlanetTextures::kCount> planetJobs_{};
    std::array<bool, PlanetTextures::kCount> planetTaken_{};
    std::vector<size_t> taskJobs_;
};

}  // namespace orbiclast
