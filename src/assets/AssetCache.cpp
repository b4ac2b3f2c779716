/*
 * Stores generated pictures as files and hands them back only when every check on them passes. A
 * key becomes a path; loading reads the whole file under a size limit, then tests header,
 * dimensions, stamp, exact length and pixel checksum in that order. Storing writes the same
 * layout, so both sides must change together. The object holds only its folder path, and the hash
 * functions also serve callers that build stamps.
 */
#include "assets/AssetCache.h"

#include <array>
#include <cstring>
#include <filesystem>

#include "platform/Assert.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace orbiclast {
namespace {

constexpr std::array<char, 8> kMagic{'O', 'R', 'B', 'I', 'M', 'G', '0', '1'};
// 2: the pixels' checksum is bulkChecksum().
constexpr uint32_t kFormat = 2;
// Far above any image the game makes; bounds what a damaged or foreign entry can make us read.
constexpr int kMaxSide = 8192;

// Copied to and from disk as it lies in memory, in the host's byte order. `reserved` fills the gap
// before the 8-byte stamp, so no padding with undefined content is written.
struct Header {
    std::array<char, 8> magic{};
    uint32_t format = 0;
    uint32_t reserved = 0;
    uint64_t stamp = 0;
    int32_t width = 0;
    int32_t height = 0;
};
static_assert(sizeof(Header) == 32, "the header is written as raw bytes");

// Header, the largest allowed RGBA image and the checksum: 32 + 268,435,456 + 8 bytes.
constexpr size_t kMaxEntryBytes =
    sizeof(Header) + size_t{kMaxSide} * size_t{kMaxSide} * 4 + sizeof(uint64_t);

}  // namespace

AssetCache::AssetCache(std::string folder) : folder_(std::move(folder)) {}

std::string AssetCache::defaultFolder() {
    return Paths::cacheDir() + "/assets";
}

// Each byte outside the kept set becomes one underscore, slashes and dots included, so a key
// cannot name a file outside the folder. "a/b" and "a_b" give the same path, so keys must differ
// in kept characters.
std::string AssetCache::pathFor(const std::string& key) const {
    std::string name;
    for (char c : key) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '-';
        name += keep ? c : '_';
    }
    return folder_ + "/" + name + ".img";
}

uint64_t AssetCache::checksum(const uint8_t* data, size_t size, uint64_t seed) {
    uint64_t h = seed;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Whole 32-byte blocks feed the four lanes, then the lanes are folded into a hash that starts from
// the size, and checksum() takes the rest: 70 bytes make two blocks and a tail of 6. Stored
// entries depend on the result, so a change here needs a higher kFormat, or good entries are
// reported as damaged.
uint64_t AssetCache::bulkChecksum(const uint8_t* data, size_t size) {
    constexpr uint64_t kPrime = 0x9e3779b97f4a7c15ull;
    uint64_t lanes[4] = {0x243f6a8885a308d3ull, 0x13198a2e03707344ull, 0xa4093822299f31d0ull,
                         0x082efa98ec4e6c89ull};
    auto mix = [](uint64_t h, uint64_t word) {
        h ^= word;
        h *= kPrime;
        // Multiplication carries only upwards; the shift brings high bits back down to the low
        // ones.
        return h ^ (h >> 29);
    };
    size_t i = 0;
    for (; i + 32 <= size; i += 32) {
        for (int k = 0; k < 4; ++k) {
            uint64_t word;
            // The data need not be aligned for 8-byte reads, so each word is copied out.
            std::memcpy(&word, data + i + 8 * k, sizeof(word));
            lanes[k] = mix(lanes[k], word);
        }
    }
    uint64_t h = static_cast<uint64_t>(size);
    for (uint64_t lane : lanes) h = mix(h, lane);
    // The last 0..31 bytes.
    return checksum(data + i, size - i, h);
}

// The old stamp seeds the hash of the new value, so the order in which values are mixed in
// matters.
uint64_t AssetCache::combine(uint64_t stamp, uint64_t value) {
    uint8_t bytes[8];
    std::memcpy(bytes, &value, sizeof(bytes));
    return checksum(bytes, sizeof(bytes), stamp ^ 0x9e3779b97f4a7c15ull);
}

std::optional<ImageData> AssetCache::load(const std::string& key, uint64_t stamp) const {
    const std::string path = pathFor(key);
    auto damaged = [&](const std::string& why) -> std::optional<ImageData> {
        Log::warning("cached asset " + path + " is damaged (" + why + "); regenerating it");
        // With an error code the removal cannot throw; if it fails, the result is still a miss.
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return std::nullopt;
    };
    const FileRead read = Files::read(path, kMaxEntryBytes);
    if (read.missing) return std::nullopt;
    if (!read.ok) return damaged(read.reason);
    const std::string& bytes = read.content;

    Header header;
    if (bytes.size() < sizeof(header)) return damaged("short header");
    std::memcpy(&header, bytes.data(), sizeof(header));
    // An entry of an older layout is stale: removed quietly and made again.
    if (header.magic == kMagic && header.format > 0 && header.format < kFormat) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        return std::nullopt;
    }
    // With kFormat at 2, format 1 was dropped quietly above; 0, 3 or a wrong magic end up here.
    if (header.magic != kMagic || header.format != kFormat) return damaged("unknown format");
    // Checked before the sides are multiplied: a negative one would turn into a huge size_t.
    if (header.width <= 0 || header.height <= 0 || header.width > kMaxSide ||
        header.height > kMaxSide)
        return damaged("bad size");
    // The file stays where it is, and a later store() under the same key writes to the same path.
    // Testing the stamp this early spares stale entries the checksum pass.
    if (header.stamp != stamp)
        return std::nullopt;  // made by another generator: stale, not damaged

    const size_t pixelBytes =
        static_cast<size_t>(header.width) * static_cast<size_t>(header.height) * 4;
    uint64_t stored = 0;
    // Together these tests demand an exact length. A 2x2 image needs 32 + 16 + 8 = 56 bytes: 47 is
    // truncated, 55 lacks the checksum and 57 has trailing bytes.
    if (bytes.size() < sizeof(header) + pixelBytes) return damaged("truncated pixels");
    if (bytes.size() < sizeof(header) + pixelBytes + sizeof(stored))
        return damaged("missing checksum");
    if (bytes.size() > sizeof(header) + pixelBytes + sizeof(stored))
        return damaged("trailing bytes");
    ImageData image(header.width, header.height);
    ORB_ASSERT(image.byteSize() == pixelBytes, "cache entries hold RGBA rows");
    std::memcpy(image.pixels.data(), bytes.data() + sizeof(header), pixelBytes);
    std::memcpy(&stored, bytes.data() + sizeof(header) + pixelBytes, sizeof(stored));
    // The sum covers the pixels only; the header relies on its own tests above.
    if (stored != bulkChecksum(image.pixels.data(), pixelBytes))
        return damaged("checksum mismatch");
    return image;
}

bool AssetCache::store(const std::string& key, uint64_t stamp, const ImageData& image) const {
    if (image.empty()) return false;
    // The same limit as in load(), so nothing is written that load() would refuse.
    if (image.width > kMaxSide || image.height > kMaxSide) {
        Log::warning("asset " + key + " is too large to cache; continuing without it");
        return false;
    }
    const std::string path = pathFor(key);
    Header header;
    header.magic = kMagic;
    header.format = kFormat;
    header.stamp = stamp;
    header.width = image.width;
    header.height = image.height;
    const uint64_t sum = bulkChecksum(image.pixels.data(), image.byteSize());
    // The views own nothing: header, pixels and sum must stay alive until the write returns.
    const auto bytesOf = [](const void* data, size_t size) {
        return std::string_view(static_cast<const char*>(data), size);
    };
    std::string error;
    if (!Files::writeAtomically(
            path,
            {bytesOf(&header, sizeof(header)), bytesOf(image.pixels.data(), image.byteSize()),
             bytesOf(&sum, sizeof(sum))},
            &error)) {
        Log::warning("could not write the asset cache entry (" + error +
                     "); continuing without it");
        return false;
    }
    return true;
}

ImageData AssetCache::getOrMake(const std::string& key, uint64_t stamp,
                                const std::function<ImageData()>& make) const {
    if (auto cached = load(key, stamp)) return std::move(*cached);
    ImageData image = make();
    // The result is ignored on purpose: a failed write costs only the next run's time, and the
    // image is returned anyway.
    store(key, stamp, image);
    return image;
}

}  // namespace orbiclast
