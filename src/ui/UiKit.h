#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace orbiclast::uikit {

// Sizes in canvas units of the menu canvases, whose scale never drops below kMinScale: a row
// of kRowHeight and a font of kFontSize then stay at least 48 and 13 pixels.
inline constexpr float kMinScale = 0.6f;
inline constexpr float kRowHeight = 80.0f;
inline constexpr float kFontSize = 24.0f;
inline constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.92f};
inline constexpr glm::vec4 kControl{0.16f, 0.2f, 0.3f, 0.95f};
inline constexpr glm::vec4 kAccent{0.95f, 0.55f, 0.12f, 0.95f};
inline constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};

// A button's background and caption size. Buttons over the planet let it show through.
struct ButtonLook {
    glm::vec4 color = kControl;
    float fontSize = kFontSize;
};
inline constexpr ButtonLook kHudButton{{0.06f, 0.08f, 0.14f, 0.72f}, 18.0f};

inline RectTransform* place(GameObject* o, glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return rt;
}

inline Text* label(Scene& scene, GameObject* parent, const std::string& text,
                   float size = kFontSize, TextAnchor alignment = TextAnchor::MiddleCenter,
                   const std::string& name = "Label") {
    GameObject* o = scene.createObject(name, &parent->transform());
    o->addComponent<RectTransform>()->stretch(4.0f);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = alignment;
    t->color = kLabel;
    return t;
}

// A button named `name` showing `text`, its `anchor` point at `position` from the same point
// of `parent`.
inline Button* button(Scene& scene, GameObject* parent, const std::string& name,
                      const std::string& text, glm::vec2 size, glm::vec2 position,
                      std::function<void()> onClick, glm::vec2 anchor = {0.5f, 0.5f},
                      ButtonLook look = {}) {
    GameObject* o = scene.createObject(name, &parent->transform());
    place(o, anchor, size, position);
    o->addComponent<Image>()->color = look.color;
    auto* b = o->addComponent<Button>();
    b->onClick.addListener(std::move(onClick));
    label(scene, o, text, look.fontSize);
    return b;
}

// A panel background of `size` centred on its parent.
inline GameObject* panel(Scene& scene, GameObject* parent, const std::string& name,
                         glm::vec2 size) {
    GameObject* o = scene.createObject(name, &parent->transform());
    place(o, {0.5f, 0.5f}, size, {0.0f, 0.0f});
    o->addComponent<Image>()->color = kPanel;
    return o;
}

}  // namespace orbiclast::uikit
