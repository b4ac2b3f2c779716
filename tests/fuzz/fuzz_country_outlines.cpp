// The country outlines file is data the game ships, but it is read from disk and updated by
// a converter: any document must parse to outlines or to a reason, and whatever parses must
// rasterize into a land mask without reading or writing outside it.

#include <cmath>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "assets/CountryOutlines.h"
#include "assets/LandMask.h"

using orbiclast::CountryOutlines;
using orbiclast::LandMask;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto outlines = CountryOutlines::parse(text, &error);
    if (!outlines) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // A small odd-sized grid, so edge cells and the column wrap are exercised quickly.
    for (const auto& [width, height] : {std::pair{37, 19}, std::pair{1, 1}}) {
        const LandMask mask = LandMask::rasterize(*outlines, width, height);
        FUZZ_CHECK(mask.land.size() == static_cast<size_t>(width) * static_cast<size_t>(height));
        for (uint8_t cell : mask.land) FUZZ_CHECK(cell == 0 || cell == 1);
        const auto distance = mask.coastDistance(6.0f);
        FUZZ_CHECK(distance.size() == mask.land.size());
        for (float d : distance) FUZZ_CHECK(std::isfinite(d) && d >= 0.0f && d <= 6.0f);
    }
    return 0;
}
