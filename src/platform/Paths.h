#pragma once

#include <string>

namespace orbiclast {

// Where the game keeps its files. Defaults follow the XDG base directories
// ($XDG_DATA_HOME/orbiclast, $XDG_STATE_HOME/orbiclast, $XDG_CACHE_HOME/orbiclast);
// `setRoot` (the --data-dir flag) puts all of them under one folder instead:
// <root>/data, <root>/state, <root>/cache. $ORBICLAST_CACHE_DIR, when set, names the cache
// folder in either case.
class Paths {
public:
    static void setRoot(const std::string& root);
    static void reset();

    static std::string dataDir();   // settings.json, analytics.jsonl
    static std::string stateDir();  // orbiclast.log
    static std::string cacheDir();  // generated assets, captures

    // Creates the folder (and parents) if needed; returns `dir` unchanged.
    static std::string ensure(const std::string& dir);
};

}  // namespace orbiclast
