#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orbiclast {

struct TextResource {
    bool ok = false;
    std::string text;   // the file's bytes, when ok
    std::string path;   // the file that was read, when ok
    std::string error;  // when !ok: what went wrong and every path looked in
};

// Read-only game data under the assets folder (resources/ and shaders/). The folder is, in
// order:
//   1. the one given to setAssetsDir (the --assets-dir flag), else the environment variable
//      ORBICLAST_ASSETS_DIR; an explicit folder is the only one used, even when it does not
//      exist or lacks a part, so a wrong setting is reported rather than silently replaced;
//   2. otherwise the first of these that exists: <exe dir>/assets,
//      <exe dir>/../share/orbiclast/assets, the install prefix's share/orbiclast/assets, and,
//      in builds that are not made to be installed, the source tree's assets/.
// Loading never throws and does not log; a failure is a value for the caller to report.
// Set the folder before loading starts (the setting is not synchronised).
class Resources {
public:
    // Empty restores the search.
    static void setAssetsDir(std::string dir);

    // The folder in use; empty when none was found.
    static std::string assetsDir();

    // Empty when no folder was named explicitly (step 1) or the named one holds both
    // resources/ and shaders/; otherwise what is wrong, naming the folder that is missing.
    static std::string checkExplicitAssetsDir();

    // The folders of step 2, in search order.
    static std::vector<std::string> searchedAssetsDirs();

    // The text of the first existing file of `<assets>/resources/<name>.json`,
    // `<assets>/resources/<name>.txt`, `<assets>/resources/<name>`. Names may contain folders
    // ("maps/outline") but must stay inside resources/: an empty or absolute name, a ".."
    // component, a backslash or a NUL byte is refused.
    static TextResource loadText(std::string_view name);

    static bool isValidName(std::string_view name);
};

}  // namespace orbiclast
