#include "content/TopBar.h"

// Panels built from the list: one line each, naming the function its file in content/ defines
// (`TopControl <name>Panel()`, its opener's name and width and its `build`). Their openers
// follow the built-in controls at the left, in this order.
#define ORBICLAST_PANELS(PANEL) /* end of the list */

namespace orbiclast {

#define ORBICLAST_DECLARE_PANEL(panel) TopControl panel();
ORBICLAST_PANELS(ORBICLAST_DECLARE_PANEL)
#undef ORBICLAST_DECLARE_PANEL

const std::vector<TopControl>& topControls() {
    static const std::vector<TopControl> list = [] {
        std::vector<TopControl> controls = {
            {"Scene Mode", 130}, {"Planets", 96},  {"Roadmap", 104},
            {"Settings", 100},   {"Share", 84},    {"Undo", 72},
            {"Redo", 72},        {"Borders", 100}, {"Lab", 64},
        };
#define ORBICLAST_LIST_PANEL(panel) controls.push_back(panel());
        ORBICLAST_PANELS(ORBICLAST_LIST_PANEL)
#undef ORBICLAST_LIST_PANEL
        // Planet stepping, at the right edge.
        controls.push_back({"Previous", 100, true});
        controls.push_back({"Reload", 90, true});
        controls.push_back({"Next", 72, true});
        return controls;
    }();
    return list;
}

}  // namespace orbiclast
