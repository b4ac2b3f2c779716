#include "content/HistoryUi.h"

#include <functional>
#include <string>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/StrikeHistory.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.72f};
constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec2 kSize{100.0f, 48.0f};

void textButton(Scene& scene, Transform* canvas, const std::string& name, glm::vec2 position,
                std::function<void()> onClick) {
    GameObject* o = scene.createObject(name, canvas);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
    rt->sizeDelta = kSize;
    rt->setAnchoredPosition(position);
    o->addComponent<Image>()->color = kPanel;
    o->addComponent<Button>()->onClick.addListener(std::move(onClick));
    GameObject* text = scene.createObject("Label", &o->transform());
    text->addComponent<RectTransform>()->stretch(4.0f);
    auto* t = text->addComponent<Text>();
    t->text = name;
    t->fontSize = 18.0f;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kLabel;
}

}  // namespace

StrikeHistory* addStrikeHistory(Scene& scene) {
    auto* history = scene.createObject("StrikeHistory")->addComponent<StrikeHistory>();
    GameObject* canvas = scene.find("Canvas");
    if (!canvas) return history;
    // After the lab button of the top row, clear of the planet stepping on the right.
    Ref<StrikeHistory> ref(history);
    textButton(scene, &canvas->transform(), "Undo", {462.0f, -12.0f}, [ref] {
        if (StrikeHistory* h = ref.get()) h->undo();
    });
    textButton(scene, &canvas->transform(), "Redo", {572.0f, -12.0f}, [ref] {
        if (StrikeHistory* h = ref.get()) h->redo();
    });
    return history;
}

}  // namespace orbiclast
