// Sound files are read back from the cache folder, where anything may have been left: every
// byte string must decode to a clip within the documented formats or to a reason, and a
// decoded clip must encode and decode to the same samples.

#include <cmath>
#include <span>
#include <string>

#include "FuzzSupport.h"
#include "platform/Wav.h"

using orbiclast::Wav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    std::string error;
    const auto clip = Wav::decode(std::span<const uint8_t>(data, size), "fuzz", &error);
    if (!clip) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(clip->channels() == 1 || clip->channels() == 2);
    FUZZ_CHECK(clip->sampleRate() > 0 && clip->sampleRate() <= 384000);
    FUZZ_CHECK(clip->samples().size() % static_cast<size_t>(clip->channels()) == 0);
    for (float s : clip->samples()) FUZZ_CHECK(std::isfinite(s) && std::fabs(s) <= 1.0f);

    const auto bytes = Wav::encode(*clip);
    std::string againError;
    const auto again = Wav::decode(bytes, "again", &againError);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->channels() == clip->channels());
    FUZZ_CHECK(again->sampleRate() == clip->sampleRate());
    FUZZ_CHECK(again->samples() == clip->samples());
    return 0;
}
