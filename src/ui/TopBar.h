#pragma once

#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"

namespace orbiclast {

class GameObject;
class Scene;
class Transform;

// One control of the row along the top of the game screen: the object (a child of the game's
// "Canvas", or moved there when the scene is assembled) that the layout places and styles.
struct TopControl {
    std::string_view name;
    float width = 100.0f;  // canvas units; every control is 48 high
    bool right = false;    // in one row: at the right edge (planet stepping), else at the left
    // Where the controls do not fit in one row, those that keep the longest stay in it and the
    // rest go behind "More".
    int keep = 0;
    // Builds a panel and its opener (named `name`) under the game canvas, for panels built from
    // this list; null for controls built by their own part of the scene.
    void (*build)(Scene& scene, Transform& canvas) = nullptr;
};

// The top controls in their order: one row; where it is too short, the ones that keep the
// longest stay in it and the rest open from "More" (pressing one by name opens it there). The
// layout, the game canvas's look and the room every panel keeps clear of come from this list.
const std::vector<TopControl>& topControls();

// "More" and its menu, on the More button: the layout moves the controls it puts behind More
// under `list` (a box over the whole canvas), which shows while the menu is open. Choosing one
// closes the menu; pressing one by name (a replay's click) opens it first.
class MoreMenu : public Component {
public:
    Ref<GameObject> list;

    void setOpen(bool open);
    bool isOpen() const;
    // The layout's word on which controls are behind More now.
    void setItems(const std::vector<GameObject*>& items);
};

// The More button (hidden until the layout needs it) and its menu under `canvas`.
MoreMenu* buildMoreMenu(Scene& scene, Transform& canvas);

}  // namespace orbiclast
