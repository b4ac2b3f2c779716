#include "ui/TopBar.h"

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/UiKit.h"

// Panels built from the list: one line each, naming the function its file in ui/ defines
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
            {"Scene Mode", 130}, {"Planets", 96, false, 3},
            {"Roadmap", 104},    {"Settings", 100, false, 3},
            {"Share", 84},       {"Undo", 72, false, 2},
            {"Redo", 72},        {"Borders", 130},
            {"Lab", 64},
        };
#define ORBICLAST_LIST_PANEL(panel) controls.push_back(panel());
        ORBICLAST_PANELS(ORBICLAST_LIST_PANEL)
#undef ORBICLAST_LIST_PANEL
        // Planet stepping, at the right edge.
        controls.push_back({"Previous", 100, true});
        controls.push_back({"Reload", 90, true});
        controls.push_back({"Next", 72, true, 1});
        return controls;
    }();
    return list;
}

void MoreMenu::setOpen(bool open) {
    GameObject* l = list.get();
    if (!l) return;
    l->setActive(open);
    // Over the panels of the canvas.
    if (open) {
        if (const Transform* parent = l->transform().parent()) {
            l->transform().setSiblingIndex(static_cast<int>(parent->children().size()) - 1);
        }
    }
}

bool MoreMenu::isOpen() const {
    const GameObject* l = list.get();
    return l && l->activeSelf();
}

void MoreMenu::setItems(const std::vector<GameObject*>& items) {
    auto* reveal = gameObject().getComponent<ButtonReveal>();
    if (!reveal) return;
    reveal->hidden.clear();
    for (GameObject* item : items) reveal->hidden.emplace_back(item);
    if (items.empty()) setOpen(false);
}

MoreMenu* buildMoreMenu(Scene& scene, Transform& canvas) {
    GameObject* list = scene.createObject("MoreMenu", &canvas);
    list->addComponent<RectTransform>()->stretch();
    list->setActive(false);
    GameObject* more = scene.createObject("More", &canvas);
    uikit::place(more, {0.0f, 1.0f}, {80.0f, 48.0f}, {0.0f, 0.0f});
    more->addComponent<Image>()->color = uikit::kHudButton.color;
    auto* button = more->addComponent<Button>();
    uikit::label(scene, more, "More", uikit::kHudButton.fontSize);
    auto* menu = more->addComponent<MoreMenu>();
    menu->list = list;
    auto* reveal = more->addComponent<ButtonReveal>();
    Ref<MoreMenu> ref(menu);
    reveal->reveal = [ref] {
        if (MoreMenu* m = ref.get()) m->setOpen(true);
    };
    button->onClick.addListener([ref] {
        if (MoreMenu* m = ref.get()) m->setOpen(!m->isOpen());
    });
    more->setActive(false);
    return menu;
}

}  // namespace orbiclast
