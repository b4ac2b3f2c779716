#pragma once

#include <string_view>
#include <vector>

namespace orbiclast {

class Scene;
class Transform;

// One control of the row along the top of the game screen: the object (a child of the game's
// "Canvas", or moved there when the scene is assembled) that the layout places and styles.
struct TopControl {
    std::string_view name;
    float width = 100.0f;  // canvas units; every control is 48 high
    bool right = false;    // in one row: at the right edge (planet stepping), else at the left
    // Builds a panel and its opener (named `name`) under the game canvas, for panels built from
    // this list; null for controls built by their own part of the scene.
    void (*build)(Scene& scene, Transform& canvas) = nullptr;
};

// The top controls in their order: they flow left to right and wrap. The layout, the game
// canvas's look and the room every panel keeps clear of come from this list.
const std::vector<TopControl>& topControls();

}  // namespace orbiclast
