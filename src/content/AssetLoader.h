#pragma once

#include <atomic>
#include <functional>
#include <future>

#include "content/GeneratedAssets.h"

namespace orbiclast {

// Makes every generated image, on worker threads, loading what the asset cache already holds
// and storing what it had to make. A first start takes about a second on four cores; a later
// start only reads the cache.
//
// Two ways to use it:
//   - generate(): blocks the calling thread until all is done (tools, tests);
//   - an AssetLoader object: starts the same work in the background at construction; the
//     frame loop polls progress() for a progress bar and take()s the result once ready().
class AssetLoader {
public:
    // Called from the worker threads, one call at a time, with a fraction in [0, 1] that never
    // decreases; the last call is 1. Keep it short (store the value, do not draw).
    using Progress = std::function<void(float)>;

    static GeneratedAssets generate(const AssetSettings& settings, const Progress& progress = {});

    explicit AssetLoader(AssetSettings settings = {});
    ~AssetLoader();  // waits for the work to finish
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    float progress() const { return progress_.load(std::memory_order_relaxed); }
    bool ready() const;
    // Blocks until done; call once.
    GeneratedAssets take();

private:
    std::atomic<float> progress_{0.0f};
    std::future<GeneratedAssets> result_;
};

}  // namespace orbiclast
