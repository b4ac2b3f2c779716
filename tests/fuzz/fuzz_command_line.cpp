// The command line is typed by people and written by scripts: any list of arguments must end
// in options that hold valid values, or in an exit code with its message, never in a throw.
// The input is split at NUL bytes into arguments after the program name.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"

using orbiclast::AppOptions;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    std::vector<std::string> arguments{"orbiclast"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (size > 0) arguments.push_back(current);
    if (arguments.size() > 64) return 0;  // long lists only repeat what short ones test
    std::vector<const char*> argv;
    for (const auto& a : arguments) argv.push_back(a.c_str());

    std::ostringstream out;
    std::ostringstream err;
    const auto result =
        orbiclast::parseCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    if (!result.options) {
        FUZZ_CHECK(result.exitCode == 0 || result.exitCode == 2);
        FUZZ_CHECK(result.exitCode == 0 ? !out.str().empty() : !err.str().empty());
        return 0;
    }
    const AppOptions& o = *result.options;
    FUZZ_CHECK(result.exitCode == 0);
    FUZZ_CHECK(o.frames >= 0);
    FUZZ_CHECK(std::isfinite(o.fixedDt) && o.fixedDt > 0.0 && o.fixedDt <= 1.0);
    FUZZ_CHECK(o.width >= AppOptions::kMinSize && o.width <= AppOptions::kMaxSize);
    FUZZ_CHECK(o.height >= AppOptions::kMinSize && o.height <= AppOptions::kMaxSize);
    FUZZ_CHECK(o.quality == "low" || o.quality == "high");
    FUZZ_CHECK(o.planet >= 0 && o.planet <= 12);
    FUZZ_CHECK(!o.scene.empty());
    FUZZ_CHECK(o.framesGiven || o.frames == (o.headless ? 1 : 0));
    return 0;
}
