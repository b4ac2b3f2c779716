// Recipes come from other players (Import) and from the saved history: any text must parse to
// a recipe within the documented limits or be refused with one "FILE:LINE: what" reason, and a
// parsed recipe must write out as text that parses to the same recipe, written the same again.

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "state/StrikeRecipe.h"

using orbiclast::StrikeRecipe;

namespace {

constexpr std::string_view kFile = "fuzz.recipe";

bool sameStep(const StrikeRecipe::Step& a, const StrikeRecipe::Step& b) {
    // Bytes, so that -0 and 0 count as different values: the writer must keep the sign.
    const auto& x = a.step;
    const auto& y = b.step;
    return x.kind == y.kind && x.triangle == y.triangle && a.name == b.name &&
           std::memcmp(&x.dmgScale, &y.dmgScale, sizeof x.dmgScale) == 0 &&
           std::memcmp(&x.dt, &y.dt, sizeof x.dt) == 0 &&
           std::memcmp(&x.vector, &y.vector, sizeof x.vector) == 0 &&
           std::memcmp(&x.uv, &y.uv, sizeof x.uv) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto recipe = StrikeRecipe::parse(text, kFile, error);
    if (!recipe) {
        // "fuzz.recipe:LINE: what", LINE at most the number of lines.
        FUZZ_CHECK(error.compare(0, kFile.size() + 1, std::string(kFile) + ":") == 0);
        const size_t digits = error.find(':', kFile.size() + 1);
        FUZZ_CHECK(digits != std::string::npos && digits > kFile.size() + 1);
        const std::string line = error.substr(kFile.size() + 1, digits - kFile.size() - 1);
        FUZZ_CHECK(line.find_first_not_of("0123456789") == std::string::npos);
        const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        FUZZ_CHECK(line.size() <= 20 && std::stoull(line) <= lines);
        FUZZ_CHECK(error.compare(digits, 2, ": ") == 0 && error.size() > digits + 2);
        FUZZ_CHECK(error.find('\n') == std::string::npos);
        return 0;
    }
    FUZZ_CHECK(recipe->planet >= 0 && recipe->planet <= StrikeRecipe::kMaxPlanet);
    FUZZ_CHECK(recipe->quality == "low" || recipe->quality == "high");
    size_t steps = 0;
    for (const auto& action : recipe->actions) steps += action.steps.size();
    FUZZ_CHECK(steps <= StrikeRecipe::kMaxSteps);

    const std::string written = recipe->write();
    std::string againError;
    const auto again = StrikeRecipe::parse(written, "written.recipe", againError);
    if (!again) std::fprintf(stderr, "%s\n", againError.c_str());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->planet == recipe->planet && again->quality == recipe->quality);
    FUZZ_CHECK(again->actions.size() == recipe->actions.size());
    for (size_t a = 0; a < recipe->actions.size(); ++a) {
        const auto& x = recipe->actions[a];
        const auto& y = again->actions[a];
        FUZZ_CHECK(x.tool == y.tool && x.steps.size() == y.steps.size());
        for (size_t s = 0; s < x.steps.size(); ++s) FUZZ_CHECK(sameStep(x.steps[s], y.steps[s]));
    }
    FUZZ_CHECK(again->write() == written);
    return 0;
}
