#include "content/TopBar.h"

namespace orbiclast {

const std::vector<TopControl>& topControls() {
    static const std::vector<TopControl> list = {
        {"Scene Mode", 130},  {"Planets", 96},
        {"Roadmap", 104},     {"Settings", 100},
        {"Share", 84},        {"Undo", 72},
        {"Redo", 72},         {"Borders", 100},
        {"Lab", 64},          {"Previous", 100, true},
        {"Reload", 90, true}, {"Next", 72, true},
    };
    return list;
}

}  // namespace orbiclast
