/*
 * Generates small assets and checks the results, first through the blocking generate call with one
 * and four workers, then through a loader object whose result is collected with take. The progress
 * callback has its own test, which records each value reported and inspects the sequence once
 * generate has returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "SmallAssetSettings.h"
#include "TempFolder.h"
#include "assets/AssetLoader.h"

namespace orbiclast {
namespace {

AssetSettings small(unsigned workers) {
    return test::smallAssetSettings(workers);
}

TEST(AssetLoaderTest, MakesEveryImageTheSameWayOnAnyNumberOfThreads) {
    const GeneratedAssets one = AssetLoader::generate(small(1));
    const GeneratedAssets four = AssetLoader::generate(small(4));
    for (int id = 0; id < PlanetTextures::kCount; ++id) {
        EXPECT_EQ(one.planetTextures[static_cast<size_t>(id)].width, 64) << id;
        EXPECT_EQ(one.planetTextures[static_cast<size_t>(id)].pixels,
                  four.planetTextures[static_cast<size_t>(id)].pixels)
            << id;
    }
    EXPECT_EQ(one.earthOceanMask.pixels, four.earthOceanMask.pixels);
    EXPECT_EQ(one.clouds.pixels, four.clouds.pixels);
    EXPECT_FALSE(one.ring.empty());
    for (const auto& m : one.markers) EXPECT_EQ(m.width, 24);
    for (const auto& icon : one.toolIcons) EXPECT_EQ(icon.width, 24);
}

TEST(AssetLoaderTest, ProgressRisesToOneAndNeverFalls) {
    std::mutex mutex;
    std::vector<float> seen;
    AssetLoader::generate(small(4), [&](float f) {
        // The lock keeps push_back sound if reports arrive from several workers at once.
        std::lock_guard lock(mutex);
        seen.push_back(f);
    });
    ASSERT_GE(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
    // Exact comparison is meant here: a sum that rounds to 1.0 before the last report would make
    // the count two.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1.0f), 1);
}

TEST(AssetLoaderTest, RunsInTheBackgroundUntilTaken) {
    AssetLoader loader(small(2));
    // The loader is taken from before its progress is read, since a run still under way could
    // report less than 1.0.
    GeneratedAssets assets = loader.take();
    EXPECT_FLOAT_EQ(loader.progress(), 1.0f);
    EXPECT_FALSE(assets.planetTextures[PlanetTextures::kEarth].empty());
}

}  // namespace
}  // namespace orbiclast
