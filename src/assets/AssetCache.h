#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/ImageData.h"

namespace orbiclast {

// Generated images kept on disk between runs, one file per key in a cache folder
// (Paths::cacheDir()/assets by default).
//
// An entry records the stamp it was made with (a generator version mixed with everything its
// output depends on: size, seed, input files); loading with another stamp counts as a miss.
// The file is a small header (magic, format, stamp, size) followed by the raw RGBA rows and
// their bulkChecksum(), written with Files::writeAtomically, so a crash never leaves a
// half-written entry under the real name. A damaged entry (short, bad header, checksum
// mismatch, not a regular file, larger than the largest image allowed) is logged once, deleted
// and reported as a miss: the caller regenerates it. Images wider or taller than 8192 pixels
// are not cached.
// Distinct keys may be used from different threads at the same time; one key from one thread.
class AssetCache {
public:
    explicit AssetCache(std::string folder);
    static std::string defaultFolder();

    const std::string& folder() const { return folder_; }
    // The file that holds `key` (keys are sanitised to [A-Za-z0-9_-]).
    std::string pathFor(const std::string& key) const;

    std::optional<ImageData> load(const std::string& key, uint64_t stamp) const;
    // False (logged) when the folder or file cannot be written; the game goes on uncached.
    bool store(const std::string& key, uint64_t stamp, const ImageData& image) const;
    // The cached image, or make() stored and returned.
    ImageData getOrMake(const std::string& key, uint64_t stamp,
                        const std::function<ImageData()>& make) const;

    // FNV-1a, byte by byte: for short inputs such as stamps.
    static uint64_t checksum(const uint8_t* data, size_t size,
                             uint64_t seed = 0xcbf29ce484222325ull);
    // Eight bytes at a time in four independent lanes, an order of magnitude faster than
    // checksum() on megabytes: for pixels and documents. Not for security.
    static uint64_t bulkChecksum(const uint8_t* data, size_t size);
    // Mixes more inputs into a stamp.
    static uint64_t combine(uint64_t stamp, uint64_t value);

private:
    std::string folder_;
};

}  // namespace orbiclast
