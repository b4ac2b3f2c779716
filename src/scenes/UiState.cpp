/*
 * Describes the laid out user interface as JSON, with one item per button and per non-empty text.
 * Ui::layout supplies the draw items, and addUiState scans that list again for each button to find
 * its label.
 */
#include "scenes/UiState.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

// Gives [x, y, width, height] in whole pixels, turning y over from a bottom to a top origin. In a
// window 600 high, a box from y 500 to 550 gets y 50 and height 50.
nlohmann::json rectOf(const UiRect& r, float screenHeight) {
    return nlohmann::json::array({std::lround(r.min.x), std::lround(screenHeight - r.max.y),
                                  std::lround(r.width()), std::lround(r.height())});
}

const Button* owningButton(const GameObject& object) {
    // The search starts at the object itself and climbs, so the nearest button wins.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const Button* b = t->gameObject().getComponent<Button>()) return b;
    }
    return nullptr;
}

}  // namespace

void addUiState(const Scene& scene, nlohmann::ordered_json& out) {
    const float h = static_cast<float>(Screen::height());
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    const std::vector<UiDrawItem> drawn = Ui::layout(scene);
    for (const UiDrawItem& item : drawn) {
        if (item.button) {
            // The button's words: its first label, drawn somewhere under it.
            std::string text;
            float fontPx = 0.0f;
            for (const UiDrawItem& other : drawn) {
                const auto* t = dynamic_cast<const Text*>(other.graphic);
                // Comparing the nearest button keeps a label of a nested button from being taken
                // for the outer one.
                if (!t || t->text.empty() || owningButton(*other.object) != item.button) continue;
                text = t->text;
                fontPx = t->fontSize * other.scale;
                break;
            }
            // A button without a label keeps an empty text and size 0. Sizes are rounded to
            // tenths: 17.26 becomes 17.3.
            nlohmann::ordered_json b = {{"kind", "button"},
                                        {"name", item.object->name()},
                                        {"text", text},
                                        {"rect", rectOf(item.rect, h)},
                                        {"fontPx", std::round(fontPx * 10.0f) / 10.0f}};
            items.push_back(std::move(b));
        } else if (const auto* t = dynamic_cast<const Text*>(item.graphic)) {
            if (t->text.empty()) continue;
            items.push_back({{"kind", "label"},
                             {"name", item.object->name()},
                             {"text", t->text},
                             {"rect", rectOf(item.rect, h)},
                             {"fontPx", std::round(t->fontSize * item.scale * 10.0f) / 10.0f}});
        }
    }
    const GameObject* sphere = scene.find("BackgroundSphere", true);
    // sceneMode is false when there is no background sphere.
    out["ui"] = {{"window", {Screen::width(), Screen::height()}},
                 {"sceneMode", sphere && sphere->activeSelf()},
                 {"items", std::move(items)}};
}

}  // namespace orbiclast
