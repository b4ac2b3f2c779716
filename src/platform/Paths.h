#pragma once

#include <string>

namespace orbiclast {

// Where the game keeps its files. Defaults follow the XDG base directories
// ($XDG_CONFIG_HOME/orbiclast, $XDG_DATA_HOME/orbiclast, $XDG_STATE_HOME/orbiclast,
// $XDG_CACHE_HOME/orbiclast); a variable
// that is unset, empty or not an absolute path falls back to the standard folder under the
// home folder ($HOME, or the account's home in the password database when HOME is unset or
// relative). Nothing ever falls back to a shared folder such as /tmp: with no home folder to
// be found the folders are empty strings and `unavailable()` says why.
// `setRoot` (the --data-dir flag) puts all of them under one folder instead:
// <root>/data (settings included), <root>/state, <root>/cache. $ORBICLAST_CACHE_DIR, when set,
// names the cache folder in either case.
class Paths {
public:
    static void setRoot(const std::string& root);
    static void reset();

    static std::string configDir();  // settings.json
    static std::string dataDir();    // analytics.jsonl, the strike history
    static std::string stateDir();   // orbiclast.log
    static std::string cacheDir();   // generated assets, captures

    // Empty when every folder above can be named; otherwise a message for the player naming
    // what to set.
    static std::string unavailable();

    // Creates the folder (and parents) if needed; returns `dir` unchanged.
    static std::string ensure(const std::string& dir);
};

}  // namespace orbiclast
