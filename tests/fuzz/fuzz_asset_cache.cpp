// Cache entries are files anyone can damage or replace: a load must give back exactly the
// pixels a well-formed entry holds, delete anything damaged, and never act on an entry made
// with another stamp. The stamp is taken from the input's own header field, so the fuzzer
// reaches the checks behind it.

#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "assets/AssetCache.h"

namespace fuzz = orbiclast::fuzz;
using orbiclast::AssetCache;

namespace {

constexpr size_t kHeaderBytes = 32;
constexpr size_t kStampOffset = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    uint64_t stamp = 0;
    if (size >= kStampOffset + sizeof(stamp)) std::memcpy(&stamp, data + kStampOffset, 8);

    const AssetCache cache(fuzz::freshFolder("cache").string());
    const std::string path = cache.pathFor("entry");

    fuzz::writeBytes(path, bytes);
    FUZZ_CHECK(!cache.load("entry", stamp + 1).has_value());

    fuzz::writeBytes(path, bytes);
    const auto image = cache.load("entry", stamp);
    if (!image) {
        FUZZ_CHECK(!std::filesystem::exists(path));
        return 0;
    }
    FUZZ_CHECK(std::filesystem::exists(path));
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    const size_t pixels =
        static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    FUZZ_CHECK(image->byteSize() == pixels);
    FUZZ_CHECK(size == kHeaderBytes + pixels + 8);
    FUZZ_CHECK(std::memcmp(image->pixels.data(), data + kHeaderBytes, pixels) == 0);

    FUZZ_CHECK(cache.store("entry", stamp, *image));
    const auto again = cache.load("entry", stamp);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->width == image->width && again->height == image->height);
    FUZZ_CHECK(again->pixels == image->pixels);
    return 0;
}
