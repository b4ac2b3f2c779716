#include "platform/ui/Panel.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

constexpr float kDragStartPx = 8.0f;  // a press that moves less is a press, not a drag
constexpr float kWheelStep = 60.0f;   // canvas units a wheel notch scrolls
constexpr float kIndicatorWidth = 6.0f;

std::vector<Ref<Panel>>& livePanels() {
    static std::vector<Ref<Panel>> panels;
    return panels;
}

int64_t& openings() {
    static int64_t count = 0;
    return count;
}

int64_t& escapeFrame() {
    static int64_t frame = -1;
    return frame;
}

RectTransform* rectOf(GameObject& o) {
    auto* rt = o.getComponent<RectTransform>();
    return rt ? rt : o.addComponent<RectTransform>();
}

// Whether `object` is `area` or lies under it.
bool within(const GameObject* object, const GameObject& area) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == &area) return true;
    }
    return false;
}

bool onSlider(const GameObject* object) {
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (t->gameObject().getComponent<Slider>()) return true;
    }
    return false;
}

}  // namespace

Panel* Panel::create(Scene& scene, Transform* parent, const PanelDef& def) {
    GameObject* o = scene.createObject(def.name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->sizeDelta = {def.width, def.headerHeight + 2.0f * def.padding};
    o->addComponent<Image>()->color = def.color;
    auto* panel = o->addComponent<Panel>();
    panel->def_ = def;
    panel->onClose = [o] { o->setActive(false); };

    GameObject* header = scene.createObject("Header", &o->transform());
    auto* headerRect = header->addComponent<RectTransform>();
    headerRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    headerRect->pivot = {0.5f, 1.0f};
    headerRect->sizeDelta = {0.0f, def.headerHeight};
    headerRect->setAnchoredPosition({0.0f, 0.0f});
    panel->header_ = header;
    if (!def.title.empty()) {
        GameObject* title = scene.createObject("Title", &header->transform());
        auto* titleRect = title->addComponent<RectTransform>();
        titleRect->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        titleRect->pivot = {0.0f, 0.5f};
        titleRect->sizeDelta = {-(def.closeWidth + 4.0f * def.padding), -def.padding};
        titleRect->setAnchoredPosition({2.0f * def.padding, 0.0f});
        auto* text = title->addComponent<Text>();
        text->text = def.title;
        text->fontSize = def.titleSize;
        text->alignment = TextAnchor::MiddleLeft;
        text->color = def.labelColor;
        text->wrap = false;
        panel->title_ = text;
    }
    if (!def.closeName.empty()) {
        GameObject* close = scene.createObject(def.closeName, &header->transform());
        auto* closeRect = close->addComponent<RectTransform>();
        closeRect->anchorMin = closeRect->anchorMax = closeRect->pivot = {1.0f, 1.0f};
        closeRect->sizeDelta = {def.closeWidth, def.headerHeight - def.padding};
        closeRect->setAnchoredPosition({-def.padding, -def.padding});
        close->addComponent<Image>()->color = def.closeColor;
        auto* button = close->addComponent<Button>();
        Ref<Panel> ref(panel);
        button->onClick.addListener([ref] {
            if (Panel* p = ref.get()) p->close();
        });
        GameObject* label = scene.createObject("Label", &close->transform());
        label->addComponent<RectTransform>()->stretch(4.0f);
        auto* text = label->addComponent<Text>();
        text->text = def.closeName;
        text->fontSize = def.closeFontSize;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = def.labelColor;
        panel->closeButton_ = button;
    }

    GameObject* view = scene.createObject("View", &o->transform());
    auto* viewRect = view->addComponent<RectTransform>();
    viewRect->setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    viewRect->pivot = {0.5f, 1.0f};
    view->addComponent<RectMask>();
    // Invisible, but it takes presses between the rows, so a drag can start there.
    view->addComponent<Image>()->color = glm::vec4(0.0f);
    panel->view_ = view;
    GameObject* rows = scene.createObject("Rows", &view->transform());
    auto* rowsRect = rows->addComponent<RectTransform>();
    rowsRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rowsRect->pivot = {0.5f, 1.0f};
    rowsRect->sizeDelta = {0.0f, 0.0f};
    panel->rows_ = rows;

    GameObject* indicator = scene.createObject("ScrollIndicator", &o->transform());
    auto* indicatorRect = indicator->addComponent<RectTransform>();
    indicatorRect->anchorMin = indicatorRect->anchorMax = indicatorRect->pivot = {1.0f, 1.0f};
    indicatorRect->sizeDelta = {kIndicatorWidth, 0.0f};
    auto* bar = indicator->addComponent<Image>();
    bar->color = {def.labelColor.x, def.labelColor.y, def.labelColor.z, 0.55f};
    bar->raycastTarget = false;
    indicator->setActive(false);
    panel->indicator_ = indicator;

    livePanels().push_back(panel);
    o->setActive(false);
    return panel;
}

GameObject* Panel::addRow(float height) {
    GameObject* parent = rows_.get();
    if (!parent) return nullptr;
    GameObject* row = gameObject().scene().createObject(
        "Row " + std::to_string(parent->transform().children().size() + 1), &parent->transform());
    auto* rt = row->addComponent<RectTransform>();
    rt->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = {-2.0f * def_.padding, height};
    const float top = rowsHeight_ > 0.0f ? rowsHeight_ + def_.rowGap : 0.0f;
    rt->setAnchoredPosition({0.0f, -top});
    rowsHeight_ = top + height;
    if (auto* rowsRect = parent->getComponent<RectTransform>()) rowsRect->sizeDelta.y = rowsHeight_;
    fit();
    return row;
}

void Panel::setRowsHeight(float height) {
    rowsHeight_ = std::max(0.0f, height);
    if (GameObject* parent = rows_.get()) rectOf(*parent)->sizeDelta.y = rowsHeight_;
    fit();
}

void Panel::placeInRow(GameObject& row, GameObject& item, int column, int columns, int span) const {
    item.transform().setParent(&row.transform(), false);
    auto* rt = rectOf(item);
    const float n = static_cast<float>(std::max(1, columns));
    const float a = static_cast<float>(column) / n;
    const float b = static_cast<float>(column + std::max(1, span)) / n;
    rt->setAnchors({a, 0.0f}, {b, 1.0f});
    rt->pivot = {0.5f, 0.5f};
    // Half a gap off each inner side, so neighbours keep one padding between them.
    const float left = column > 0 ? def_.padding * 0.5f : 0.0f;
    const float right = column + span < columns ? def_.padding * 0.5f : 0.0f;
    rt->sizeDelta = {-(left + right), 0.0f};
    rt->setAnchoredPosition({(left - right) * 0.5f, 0.0f});
}

void Panel::open() {
    if (!isOpen()) opened();
    seenFrame_ = Time::frameCount();
    gameObject().setActive(true);
    fit();
}

void Panel::opened() {
    openedAt_ = ++openings();
    pressed_ = dragging_ = false;
    // Over the controls of its canvas, should it cover them.
    if (const Transform* parent = gameObject().transform().parent()) {
        gameObject().transform().setSiblingIndex(static_cast<int>(parent->children().size()) - 1);
    }
}

void Panel::close() {
    pressed_ = dragging_ = false;
    if (onClose) {
        onClose();
    } else {
        gameObject().setActive(false);
    }
}

void Panel::toggle() {
    isOpen() ? close() : open();
}

bool Panel::isOpen() const {
    return gameObject().activeInHierarchy();
}

float Panel::scrollRange() const {
    return std::max(0.0f, rowsHeight_ - viewHeight_);
}

void Panel::setScroll(float units) {
    scroll_ = std::clamp(units, 0.0f, scrollRange());
    applyScroll();
}

void Panel::fit() {
    GameObject& o = gameObject();
    const Transform* parentTransform = o.transform().parent();
    if (!parentTransform) return;
    const GameObject& parent = parentTransform->gameObject();
    const UiRect local = RectTransform::localRectOf(parent);
    const UiRect screen = Ui::screenRect(parent);
    const glm::vec2 unitsPerPixel = local.size() / glm::max(screen.size(), glm::vec2(1e-3f));
    // The room in screen pixels, then in the parent's units.
    float top = screen.max.y, bottom = screen.min.y;
    const float middle = screen.center().y;
    for (const Ref<GameObject>& ref : keepClearOf) {
        const GameObject* other = ref.get();
        if (!other || !other->activeInHierarchy()) continue;
        const UiRect r = Ui::screenRect(*other);
        if (r.center().y >= middle) {
            top = std::min(top, r.min.y);
        } else {
            bottom = std::max(bottom, r.max.y);
        }
    }
    const float m = def_.margin;
    UiRect room{{local.min.x + m, local.min.y + (bottom - screen.min.y) * unitsPerPixel.y + m},
                {local.max.x - m, local.max.y - (screen.max.y - top) * unitsPerPixel.y - m}};
    covering_ = room.height() < def_.headerHeight + def_.leastRows;
    if (covering_) room = UiRect{local.min + m, local.max - m};

    const float chrome = def_.headerHeight + def_.padding;
    const float wanted = chrome + (rowsHeight_ > 0.0f ? rowsHeight_ + def_.padding : 0.0f);
    const glm::vec2 size{std::min(def_.width, room.width()), std::min(wanted, room.height())};
    glm::vec2 centre = room.center();
    if (def_.placement == PanelDef::Placement::Bottom) centre.y = room.min.y + size.y * 0.5f;
    if (def_.placement == PanelDef::Placement::Top) centre.y = room.max.y - size.y * 0.5f;
    auto* rt = rectOf(o);
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = size;
    rt->setAnchoredPosition(centre - local.center());

    viewHeight_ = std::max(0.0f, size.y - chrome - def_.padding);
    if (GameObject* view = view_.get()) {
        auto* viewRect = rectOf(*view);
        viewRect->sizeDelta = {0.0f, -(chrome + def_.padding)};
        viewRect->setAnchoredPosition({0.0f, -def_.headerHeight});
    }
    setScroll(scroll_);
}

void Panel::applyScroll() {
    if (GameObject* rows = rows_.get()) rectOf(*rows)->setAnchoredPosition({0.0f, scroll_});
    GameObject* indicator = indicator_.get();
    if (!indicator) return;
    const float range = scrollRange();
    indicator->setActive(range > 0.5f);
    if (range <= 0.5f) return;
    const float barHeight = std::max(24.0f, viewHeight_ * viewHeight_ / rowsHeight_);
    auto* rt = rectOf(*indicator);
    rt->sizeDelta = {kIndicatorWidth, barHeight};
    rt->setAnchoredPosition(
        {-2.0f, -def_.headerHeight - (viewHeight_ - barHeight) * (scroll_ / range)});
}

void Panel::readScrollInput() {
    const PointerState p = Input::pointer();
    GameObject* view = view_.get();
    if (!view) return;
    const UiRect viewRect = Ui::screenRect(*view);
    if (p.down) {
        pressed_ = false;
        dragging_ = false;
        GameObject* under = Ui::raycast(scene(), p.position);
        if (viewRect.contains(p.position) && within(under, *view) && !onSlider(under)) {
            pressed_ = true;
            pressY_ = p.position.y;
            pressScroll_ = scroll_;
        }
    }
    if (pressed_ && p.held) {
        const float moved = p.position.y - pressY_;
        if (!dragging_ && std::abs(moved) >= kDragStartPx && scrollRange() > 0.0f) {
            dragging_ = true;
            // The press turned into a drag: the button it began on must not click on release.
            Ui::resetPointer();
        }
        if (dragging_) {
            const float unitsPerPixel = rectOf(*view)->size().y / std::max(1.0f, viewRect.height());
            setScroll(pressScroll_ + moved * unitsPerPixel);
        }
    }
    if (!p.held) pressed_ = dragging_ = false;
    if (p.scroll != 0.0f && viewRect.contains(p.position) &&
        within(Ui::raycast(scene(), p.position), gameObject())) {
        setScroll(scroll_ - p.scroll * kWheelStep);
    }
}

void Panel::update() {
    const int64_t frame = Time::frameCount();
    if (seenFrame_ < frame - 1) opened();  // by its owner, since the last frame
    seenFrame_ = frame;
    readScrollInput();
    if (!Input::getKeyDown(Key::Escape) || escapeFrame() == frame) return;
    // Escape is the last opened panel's; one inside another goes before it.
    Panel* top = nullptr;
    std::erase_if(livePanels(), [](const Ref<Panel>& p) { return !p; });
    for (const Ref<Panel>& ref : livePanels()) {
        Panel* p = ref.get();
        if (!p->isOpen() || !p->enabled() || !p->def_.escapeCloses) continue;
        const bool inside = top && within(&p->gameObject(), top->gameObject());
        const bool outside = top && within(&top->gameObject(), p->gameObject());
        if (!top || inside || (!outside && p->openedAt_ >= top->openedAt_)) top = p;
    }
    if (top != this) return;
    escapeFrame() = frame;
    close();
}

void Panel::lateUpdate() {
    fit();
}

void Panel::onDestroy() {
    std::erase_if(livePanels(), [this](const Ref<Panel>& p) { return !p || p.get() == this; });
}

}  // namespace orbiclast
