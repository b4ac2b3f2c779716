#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/CommandLine.h"

namespace orbiclast {

// What the page's address asked for: the query's parameters are the desktop's command-line
// flags of the same names (script, frames, fixed-dt, seed, planet, quality, ads), checked by
// the same parser, plus dump=1 (write the state dump when the run stops). `options.script` is
// then the script's address, to be fetched by the page.
struct PageOptions {
    AppOptions options;
    bool dump = false;
    // The address named a quality; otherwise the one the player last chose applies.
    bool qualityGiven = false;
};

// Either options, or a message for the player naming the parameter at fault (an unknown name,
// a value the command line refuses). `query` is the address's search part, with or without
// its leading '?'; values are percent-decoded ('+' is a space).
struct PageQueryResult {
    std::optional<PageOptions> page;
    std::string error;
};

PageQueryResult parsePageQuery(std::string_view query);

}  // namespace orbiclast
