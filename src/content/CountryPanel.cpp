#include "content/CountryPanel.h"

#include <algorithm>
#include <cmath>

#include "countries/CountryFinder.h"
#include "countries/NumberUtil.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Material.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "state/GameInstance.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.72f};
constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec4 kBar{0.95f, 0.3f, 0.12f, 0.95f};
constexpr glm::vec4 kBorder{1.0f, 0.93f, 0.55f, 0.95f};
constexpr float kPanelWidth = 470.0f;
constexpr float kTitleHeight = 40.0f;
constexpr float kMaxPanelHeight = 440.0f;

RectTransform* place(GameObject* o, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size,
                     glm::vec2 position) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return rt;
}

Text* addText(GameObject* o, float size, TextAnchor alignment) {
    auto* t = o->addComponent<Text>();
    t->fontSize = size;
    t->alignment = alignment;
    t->color = kLabel;
    t->wrap = false;
    return t;
}

bool underPanel(const Scene& scene, glm::vec2 point, const GameObject& area) {
    for (GameObject* o = Ui::raycast(scene, point); o;) {
        if (o == &area) return true;
        Transform* parent = o->transform().parent();
        o = parent ? &parent->gameObject() : nullptr;
    }
    return false;
}

}  // namespace

void CasualtyPanel::update() {
    CountryFinder* board = finder.get();
    GameObject* area = panel.get();
    if (!board || !area) return;
    bool changed = board->boardVersion() != seenVersion_;
    if (area->activeSelf()) {
        const UiRect rect = Ui::screenRect(*area);
        const glm::vec2 pointer(Input::mousePosition());
        if (rect.contains(pointer)) {
            // The UI's wheel (the game side does not see it over the board), unless something
            // drawn over the board is under the pointer.
            const float wheel = Input::pointer().scroll;
            if (wheel != 0.0f && underPanel(scene(), pointer, *area)) {
                scroll_ -= wheel * kRowStep;
                changed = true;
            }
            if (Input::getMouseButtonDown(0)) {
                dragging_ = true;
                dragFromY_ = pointer.y;
                dragScroll_ = scroll_;
            }
        }
        if (dragging_) {
            if (!Input::getMouseButton(0)) {
                dragging_ = false;
            } else {
                // Pixels to canvas units: the panel's height in both.
                const auto* rt = area->getComponent<RectTransform>();
                const float unitsPerPixel =
                    rt ? rt->size().y / std::max(1.0f, rect.height()) : 1.0f;
                const float next = dragScroll_ + (pointer.y - dragFromY_) * unitsPerPixel;
                if (next != scroll_) {
                    scroll_ = next;
                    changed = true;
                }
            }
        }
    }
    if (changed) apply();
}

void CasualtyPanel::apply() {
    CountryFinder* board = finder.get();
    seenVersion_ = board->boardVersion();
    const auto& rows = board->boardRows();
    const bool earth = GameInstance::getInstance().isEarth();
    GameObject* area = panel.get();
    area->setActive(earth && !rows.empty());
    if (!area->activeSelf()) {
        scroll_ = 0.0f;
        return;
    }
    // The panel grows with its rows up to its full height, then scrolls.
    const float needed = 20.0f + kRowStep * static_cast<float>(rows.size());
    if (auto* rt = area->getComponent<RectTransform>()) {
        rt->sizeDelta.y = std::min(maxHeight_, needed + kTitleHeight + 12.0f);
    }
    const auto* view = viewport.get() ? viewport->getComponent<RectTransform>() : nullptr;
    const float visible = view ? view->size().y : 0.0f;
    scroll_ = std::clamp(scroll_, 0.0f, std::max(0.0f, needed - visible));
    if (GameObject* rowsParent = content.get()) {
        rowsParent->transform().setLocalPosition(
            {-kPanelWidth * 0.5f, visible * 0.5f + scroll_, 0});
        // Rows outside the viewport are hidden: the UI draws no clipped rectangles.
        for (Transform* row : rowsParent->transform().children()) {
            const float y = row->localPosition().y + scroll_;
            row->gameObject().setActive(y <= -20.0f && y >= -visible + 20.0f);
        }
    }
    if (Text* line = total.get()) {
        const bool family = CountryFinder::familyMode();
        line->gameObject().setActive(!family);
        int64_t dead = 0;
        for (const auto& c : GameInstance::getInstance().countries) {
            if (c && c->hit > 0) dead += c->getDead();
        }
        line->text = "Total dead: " + NumberUtil::FormatNumber(dead);
    }
}

void addCountryMapAndBoard(Scene& scene, CountryFinder& finder, Transform& canvas) {
    auto lines = std::make_shared<Material>("Sprites/Default");
    lines->setColor(kBorder);
    finder.lineMaterial = lines;

    // Right edge, below the planet buttons and above the tool bar; the menu buttons hold the
    // left edge.
    GameObject* panel = scene.createObject("CasualtyBoard", &canvas);
    place(panel, {1.0f, 1.0f}, {1.0f, 1.0f}, {kPanelWidth, kMaxPanelHeight}, {-12.0f, -76.0f});
    panel->addComponent<Image>()->color = kPanel;
    panel->setActive(false);

    GameObject* title = scene.createObject("CasualtyTotal", &panel->transform());
    place(title, {0.5f, 1.0f}, {0.5f, 1.0f}, {kPanelWidth - 24.0f, kTitleHeight}, {0.0f, -6.0f});
    Text* total = addText(title, 20.0f, TextAnchor::MiddleLeft);

    GameObject* viewport = scene.createObject("CasualtyView", &panel->transform());
    auto* viewRect = viewport->addComponent<RectTransform>();
    viewRect->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    viewRect->sizeDelta = {0.0f, -kTitleHeight - 12.0f};
    viewRect->setAnchoredPosition({0.0f, -(kTitleHeight + 12.0f) * 0.5f});

    // The board's parent; rows sit at (100, -50 - 60 i) from its origin, the viewport's top left.
    GameObject* rows = scene.createObject("CasualtyRows", &viewport->transform());
    finder.casualtiesParent = rows;
    finder.casualtyRowTemplate = makeTemplate("CasualtyRow", [](GameObject& row) {
        Scene& s = row.scene();
        auto* rt = row.addComponent<RectTransform>();
        rt->pivot = {100.0f / (kPanelWidth - 20.0f), 0.5f};
        rt->sizeDelta = {kPanelWidth - 20.0f, 56.0f};
        GameObject* name = s.createObject("CountryName", &row.transform());
        auto* nameRect = name->addComponent<RectTransform>();
        nameRect->setAnchors({0.0f, 1.0f}, {0.7f, 1.0f});
        nameRect->pivot = {0.0f, 1.0f};
        nameRect->sizeDelta = {-8.0f, 24.0f};
        nameRect->setAnchoredPosition({8.0f, 0.0f});
        addText(name, 17.0f, TextAnchor::MiddleLeft);
        GameObject* dead = s.createObject("CountryDead", &row.transform());
        auto* deadRect = dead->addComponent<RectTransform>();
        deadRect->setAnchors({0.7f, 1.0f}, {1.0f, 1.0f});
        deadRect->pivot = {1.0f, 1.0f};
        deadRect->sizeDelta = {-8.0f, 24.0f};
        deadRect->setAnchoredPosition({-8.0f, 0.0f});
        addText(dead, 17.0f, TextAnchor::MiddleRight);
        GameObject* bar = s.createObject("CountryBar", &row.transform());
        auto* barRect = bar->addComponent<RectTransform>();
        barRect->anchorMin = barRect->anchorMax = {0.0f, 0.0f};
        barRect->pivot = {0.0f, 0.0f};
        barRect->sizeDelta = {0.0f, 30.0f};
        barRect->setAnchoredPosition({8.0f, 0.0f});
        bar->addComponent<RawImage>()->color = kBar;
    });

    // The panel starts hidden, so its controller lives on an object that stays active.
    GameObject* holder = scene.createObject("CasualtyBoardControl", &canvas);
    auto* control = holder->addComponent<CasualtyPanel>();
    control->finder = &finder;
    control->panel = panel;
    control->viewport = viewport;
    control->content = rows;
    control->total = total;

    // Borders; the game layout puts it in the row of top controls.
    GameObject* button = scene.createObject("Borders", &canvas);
    place(button, {0.0f, 0.0f}, {0.0f, 0.0f}, {150.0f, 48.0f}, {12.0f, 128.0f});
    button->addComponent<Image>()->color = kPanel;
    CountryFinder* target = &finder;
    button->addComponent<Button>()->onClick.addListener(
        [target] { target->toggleMap(!target->mapVisible()); });
    GameObject* label = scene.createObject("Label", &button->transform());
    label->addComponent<RectTransform>()->stretch(4.0f);
    addText(label, 18.0f, TextAnchor::MiddleCenter)->text = "Borders";
}

}  // namespace orbiclast
