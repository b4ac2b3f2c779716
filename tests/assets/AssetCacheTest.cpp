/*
 * Tests the image cache on disk through its files: an entry is stored, its bytes are changed at
 * the path the cache reports, and the next load has to miss, with the log telling damage from an
 * entry that is merely out of date. The log lines outlast a single call, so they are cleared right
 * before the step being judged. The last test runs the whole asset loader twice over one cache
 * folder, then damages one entry and counts how many images still come from the cache.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "TempFolder.h"
#include "assets/AssetCache.h"
#include "assets/AssetLoader.h"
#include "platform/Log.h"
#include "support/ChildProcess.h"

namespace orbiclast {
namespace {

// The same bytes on every call, so a test can compare a loaded image with a fresh sample(). The
// values run 3, 10, 17 and wrap at 256 (i = 37 gives 262, stored as 6), so shifted or missing
// bytes show.
ImageData sample() {
    ImageData image(16, 8);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    return image;
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// XOR with a non-zero mask changes the byte whatever it held, where writing a fixed value might
// not. A position past the end leaves the bytes as they are.
std::string flip(std::string bytes, size_t at, int mask) {
    if (at < bytes.size()) bytes.at(at) = static_cast<char>(bytes.at(at) ^ mask);
    return bytes;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next load sees all of it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(AssetCacheTest, StoresAndLoadsAnImage) {
    test::TempFolder folder;
    // The test doesn't create the assets folder itself; store has to.
    const AssetCache cache(folder.str() + "/assets");
    ASSERT_TRUE(cache.store("planet/3 Mars", 42, sample()));
    const auto loaded = cache.load("planet/3 Mars", 42);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->width, 16);
    EXPECT_EQ(loaded->height, 8);
    EXPECT_EQ(loaded->pixels, sample().pixels);
    // Keys become plain file names inside the cache folder.
    EXPECT_EQ(std::filesystem::path(cache.pathFor("planet/3 Mars")).parent_path(),
              folder.str() + "/assets");
}

TEST(AssetCacheTest, AnotherStampIsAMissNotDamage) {
    test::TempFolder folder;
    const AssetCache cache(folder.str());
    ASSERT_TRUE(cache.store("k", 1, sample()));
    Log::clearLines();
    EXPECT_FALSE(cache.load("k", 2).has_value());
    EXPECT_FALSE(Log::contains("damaged"));
    // The miss left the entry in place, unlike an older layout or damage, which remove the file.
    EXPECT_TRUE(cache.load("k", 1).has_value());
}

TEST(AssetCacheTest, AnEntryOfAnOlderLayoutIsAMissNotDamage) {
    test::TempFolder folder;
    const AssetCache cache(folder.str());
    ASSERT_TRUE(cache.store("k", 1, sample()));
    const std::string path = cache.pathFor("k");
    std::string bytes = readBytes(path);
    bytes[8] = 1;  // the format field, little-endian, as the first layout wrote it
    writeBytes(path, bytes);
    Log::clearLines();
    EXPECT_FALSE(cache.load("k", 1).has_value());
    EXPECT_FALSE(Log::contains("damaged"));
    EXPECT_FALSE(std::filesystem::exists(path));  // nothing stale left behind
}

TEST(AssetCacheTest, DamagedEntriesAreLoggedRemovedAndRegenerated) {
    struct Case {
        const char* name;
        // Takes the whole file as stored and returns what is written back in its place.
        std::function<std::string(std::string)> damage;
    };
    // The positions follow the file layout: the magic at byte 0, the image size around byte 26,
    // pixels by byte 40 and the checksum in the last 8 bytes. If the layout changes, they have to
    // move with it.
    const Case cases[] = {
        {"empty file", [](std::string) { return std::string(); }},
        {"cut in the header", [](std::string b) { return b.substr(0, 10); }},
        {"cut in the pixels", [](std::string b) { return b.substr(0, b.size() / 2); }},
        {"checksum missing", [](std::string b) { return b.substr(0, b.size() - 8); }},
        {"one pixel byte flipped", [](std::string b) { return flip(b, 40, 0x10); }},
        {"foreign magic", [](std::string b) { return flip(b, 0, 0x01); }},
        {"absurd size", [](std::string b) { return flip(b, 26, 0x7f); }},
        {"trailing garbage", [](std::string b) { return b + "junk"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const AssetCache cache(folder.str());
        ASSERT_TRUE(cache.store("entry", 9, sample()));
        const std::string path = cache.pathFor("entry");
        // The file is read in full before writeBytes opens and truncates it, as arguments are
        // evaluated before the call.
        writeBytes(path, c.damage(readBytes(path)));

        Log::clearLines();
        EXPECT_FALSE(cache.load("entry", 9).has_value());
        EXPECT_TRUE(Log::contains("damaged"));
        EXPECT_FALSE(std::filesystem::exists(path));

        // The failed load has already removed the file, so getOrMake starts from a plain miss. It
        // has to call the maker once and store the result, which the final load confirms.
        int made = 0;
        const ImageData image = cache.getOrMake("entry", 9, [&] {
            ++made;
            return sample();
        });
        EXPECT_EQ(made, 1);
        EXPECT_EQ(image.pixels, sample().pixels);
        EXPECT_TRUE(cache.load("entry", 9).has_value());
    }
}

// Entries that are not files the cache wrote: each is a miss at once, removed and made again.
TEST(AssetCacheTest, AnEntryThatIsNotARegularFileIsRemovedWithoutBeingRead) {
    struct Case {
        const char* name;
        // Returns void because ASSERT_EQ, used in the first case, contains a plain return.
        std::function<void(const std::string& path)> plant;
    };
    const Case cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"empty folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        const AssetCache cache(folder.str());
        const std::string path = cache.pathFor("entry");
        c.plant(path);
        // Opening a fifo that has no writer can block for ever, and /dev/zero has no end, so the
        // load runs in a child process with a limit of 5 seconds. The exit code tells which step
        // failed: 1 an entry was loaded, 2 the log line is absent, 3 the planted entry is still
        // there, 4 the path can't be used again.
        const test::ChildResult child = test::runInChild(
            [&] {
                Log::clearLines();
                if (cache.load("entry", 9).has_value()) return 1;
                if (!Log::contains("not a regular file")) return 2;
                // symlink_status looks at the link itself and not at the device it points to.
                if (std::filesystem::exists(std::filesystem::symlink_status(path))) return 3;
                return cache.store("entry", 9, sample()) && cache.load("entry", 9) ? 0 : 4;
            },
            5.0);
        ASSERT_TRUE(child.finished) << "blocked or died (signal " << child.signal << ")";
        EXPECT_EQ(child.exitCode, 0);
    }
}

TEST(AssetCacheTest, AnUnwritableFolderOnlyCostsTheCaching) {
    test::TempFolder folder;
    // A plain file where a parent folder is needed makes the write fail for every user, while
    // permission bits would not stop root.
    writeBytes(folder.file("not-a-folder"), "x");
    const AssetCache cache(folder.file("not-a-folder") + "/assets");
    Log::clearLines();
    int made = 0;
    const ImageData image = cache.getOrMake("k", 1, [&] {
        ++made;
        return sample();
    });
    EXPECT_EQ(made, 1);
    EXPECT_EQ(image.pixels, sample().pixels);
    EXPECT_TRUE(Log::contains("could not write"));
}

// The planet size is part of the cache key, so the 64x32 in the Jupiter key below has to change
// with it.
AssetSettings smallSettings(const std::string& cacheFolder) {
    AssetSettings s;
    s.planetWidth = s.cloudWidth = 64;
    s.planetHeight = s.cloudHeight = 32;
    s.ringWidth = 64;
    s.markerSize = 16;
    s.iconSize = 16;
    s.cacheFolder = cacheFolder;
    return s;
}

// The whole loader: a second start reads the cache; a damaged entry costs one regeneration.
TEST(AssetCacheTest, LoaderRegeneratesADamagedEntryAndKeepsTheRest) {
    test::TempFolder folder;
    const AssetSettings settings = smallSettings(folder.str());
    const GeneratedAssets first = AssetLoader::generate(settings);

    // Planet textures, Earth's ocean mask, its night lights and country ids, ring, clouds,
    // markers, icons.
    const int images = PlanetTextures::kCount + 5 + Sprites::kMarkerCount + ToolIcons::kCount;
    // The opening bracket ties the match to the whole number: looking for 8 images must not be
    // satisfied by "18 images".
    auto fromCache = [](int n) { return "(" + std::to_string(n) + " images from the cache)"; };
    Log::clearLines();
    const GeneratedAssets second = AssetLoader::generate(settings);
    EXPECT_TRUE(Log::contains(fromCache(images)));
    EXPECT_EQ(second.planetTextures[4].pixels, first.planetTextures[4].pixels);

    const AssetCache cache(settings.cacheFolder);
    const std::string jupiter = cache.pathFor("planet_4_Jupiter_64x32");
    ASSERT_TRUE(std::filesystem::exists(jupiter));
    // The first 100 bytes stay intact, so the entry is cut short in its pixels.
    writeBytes(jupiter, readBytes(jupiter).substr(0, 100));

    Log::clearLines();
    const GeneratedAssets third = AssetLoader::generate(settings);
    EXPECT_TRUE(Log::contains("damaged"));
    // One image fewer than before: only the cut entry was generated again.
    EXPECT_TRUE(Log::contains(fromCache(images - 1)));
    EXPECT_EQ(third.planetTextures[4].pixels, first.planetTextures[4].pixels);
    // Longer than the 100 bytes left above, so the new image was also written back.
    EXPECT_TRUE(std::filesystem::file_size(jupiter) > 100u);
}

}  // namespace
}  // namespace orbiclast
