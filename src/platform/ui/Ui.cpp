#include "platform/ui/Ui.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace orbiclast {
namespace {

// Local units of a node to screen pixels: screen = offset + scale * local.
struct ScreenMap {
    glm::vec2 offset{0.0f};
    glm::vec2 scale{1.0f};
    glm::vec2 apply(const glm::vec2& p) const { return offset + scale * p; }
    UiRect apply(const UiRect& r) const {
        const glm::vec2 a = apply(r.min), b = apply(r.max);
        return UiRect{glm::min(a, b), glm::max(a, b)};
    }
    ScreenMap child(const Transform& t) const {
        const glm::vec3 lp = t.localPosition();
        const glm::vec3 ls = t.localScale();
        return ScreenMap{apply(glm::vec2(lp)), scale * glm::vec2(ls)};
    }
};

const Canvas* rootCanvasOf(const GameObject& object) {
    const Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        if (const auto* c = t->gameObject().getComponent<Canvas>()) found = c;
    }
    return found;
}

ScreenMap canvasMap(const Canvas& canvas) {
    const glm::vec2 screen(static_cast<float>(Screen::width()),
                           static_cast<float>(Screen::height()));
    return ScreenMap{screen * 0.5f, glm::vec2(canvas.scaleFactor())};
}

ScreenMap mapOf(const GameObject& object) {
    if (const auto* c = object.getComponent<Canvas>(); c && rootCanvasOf(object) == c) {
        return canvasMap(*c);
    }
    const Transform* parent = object.transform().parent();
    if (!parent) {
        const glm::vec2 screen(static_cast<float>(Screen::width()),
                               static_cast<float>(Screen::height()));
        return ScreenMap{screen * 0.5f, glm::vec2(1.0f)}.child(object.transform());
    }
    return mapOf(parent->gameObject()).child(object.transform());
}

// The fields a layout reads that are written without telling anyone; the layout compares
// them with what it last used. Everything else it reads comes from watched objects.
struct RectFields {
    const RectTransform* rect = nullptr;
    glm::vec2 anchorMin{0.0f}, anchorMax{0.0f}, pivot{0.0f}, sizeDelta{0.0f};
    explicit RectFields(const RectTransform& r)
        : rect(&r),
          anchorMin(r.anchorMin),
          anchorMax(r.anchorMax),
          pivot(r.pivot),
          sizeDelta(r.sizeDelta) {}
    bool current() const {
        return rect->anchorMin == anchorMin && rect->anchorMax == anchorMax &&
               rect->pivot == pivot && rect->sizeDelta == sizeDelta;
    }
};
struct CanvasFields {
    const Canvas* canvas = nullptr;
    Canvas::ScaleMode scaleMode{};
    glm::vec2 referenceResolution{0.0f};
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 0.0f;
    int sortingOrder = 0;
    bool modal = false;
    bool activeAndEnabled = false;
    explicit CanvasFields(const Canvas& c)
        : canvas(&c),
          scaleMode(c.scaleMode),
          referenceResolution(c.referenceResolution),
          matchWidthOrHeight(c.matchWidthOrHeight),
          constantScaleFactor(c.constantScaleFactor),
          sortingOrder(c.sortingOrder),
          modal(c.modal),
          activeAndEnabled(c.isActiveAndEnabled()) {}
    bool current() const {
        return canvas->scaleMode == scaleMode &&
               canvas->referenceResolution == referenceResolution &&
               canvas->matchWidthOrHeight == matchWidthOrHeight &&
               canvas->constantScaleFactor == constantScaleFactor &&
               canvas->sortingOrder == sortingOrder && canvas->modal == modal &&
               canvas->isActiveAndEnabled() == activeAndEnabled;
    }
};
struct TargetFlag {
    const Graphic* graphic = nullptr;
    bool raycastTarget = false;
};

// The last layout of a scene and what it was made from. It holds while the scene's layout
// version, the screen size and the set of canvases stay as they were (so none of the objects
// it points at was destroyed) and the unwatched fields read the same.
struct LaidOut {
    bool made = false;
    uint64_t version = 0;
    uint64_t canvasesConstructed = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<UiDrawItem> items;
    const Canvas* modal = nullptr;
    // In drawing order, tinted on every use; with the first graphic of the button's object,
    // its target unless one was assigned.
    std::vector<std::pair<Button*, Graphic*>> buttons;
    std::vector<CanvasFields> canvases;
    std::vector<RectFields> rects;
    std::vector<TargetFlag> targets;  // graphics of buttons (they decide the bare-box item)

    bool current(const Scene& scene) const {
        if (!made || version != scene.layoutVersion() ||
            canvasesConstructed != Canvas::constructed() || screenWidth != Screen::width() ||
            screenHeight != Screen::height()) {
            return false;
        }
        for (const CanvasFields& c : canvases) {
            if (!c.current()) return false;
        }
        for (const RectFields& r : rects) {
            if (!r.current()) return false;
        }
        for (const TargetFlag& t : targets) {
            if (t.graphic->raycastTarget != t.raycastTarget) return false;
        }
        return true;
    }
};

void visit(GameObject& object, const ScreenMap& map, float scale, bool isRoot, const Canvas* canvas,
           LaidOut& out, const UiRect* clip = nullptr) {
    object.watchLayout();
    if (!object.activeSelf() || object.isDestroyed()) return;
    if (auto* rt = object.getComponent<RectTransform>()) {
        if (rt->enabled() && !isRoot) rt->syncLayout();
        out.rects.emplace_back(*rt);
    }
    const UiRect rect = map.apply(RectTransform::localRectOf(object));
    UiRect masked;
    if (const auto* mask = object.getComponent<RectMask>(); mask && mask->enabled()) {
        masked = clip ? intersect(*clip, rect) : rect;
        clip = &masked;
    }
    const bool shown = !clip || overlaps(*clip, rect);

    Button* button = object.getComponent<Button>();
    if (button && !button->enabled()) button = nullptr;
    if (button) out.buttons.emplace_back(button, object.getComponent<Graphic>());
    bool buttonHittable = false;
    const UiRect clipRect = clip ? *clip : UiRect{};
    for (Graphic* g : object.getComponents<Graphic>()) {
        if (!g->enabled()) continue;
        if (button) out.targets.push_back(TargetFlag{g, g->raycastTarget});
        if (!shown) continue;
        out.items.push_back(
            UiDrawItem{&object, g, button, canvas, rect, scale, clip != nullptr, clipRect});
        buttonHittable = buttonHittable || g->raycastTarget;
    }
    // A button takes presses on its box even when no graphic of its own does.
    if (button && !buttonHittable && shown) {
        out.items.push_back(
            UiDrawItem{&object, nullptr, button, canvas, rect, scale, clip != nullptr, clipRect});
    }

    for (Transform* c : object.transform().children()) {
        visit(c->gameObject(), map.child(*c), scale * c->localScale().x, false, canvas, out, clip);
    }
}

struct PointerState {
    Ref<Button> pressed;
    Ref<Button> hovered;
    Ref<Slider> dragged;
    Ref<Slider> focused;
    float draggedScale = 1.0f;
    bool pressedIsOver = false;
    bool claimed = false;
};
PointerState& pointer() {
    static PointerState s;
    return s;
}

bool hits(const UiDrawItem& item) {
    if (item.graphic && item.graphic->raycastTarget) return true;
    return item.graphic == nullptr && item.button != nullptr;
}

const Canvas* topmostModal(const std::vector<Canvas*>& roots) {
    const Canvas* modal = nullptr;
    for (const Canvas* c : roots) {
        if (c->modal) modal = c;  // roots are in drawing order: the last one is on top
    }
    return modal;
}

const UiDrawItem* topmost(const std::vector<UiDrawItem>& items, const glm::vec2& p,
                          const Canvas* modal) {
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (modal && it->canvas != modal) continue;
        if (hits(*it) && it->visibleRect().contains(p)) return &*it;
    }
    return nullptr;
}

Slider* sliderOf(GameObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (auto* s = t->gameObject().getComponent<Slider>(); s && s->enabled()) return s;
        if (t->gameObject().getComponent<Button>()) return nullptr;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return nullptr;
}

// The button that handles a press on `object`: its own, or the nearest one above it.
Button* handlerOf(GameObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (auto* b = t->gameObject().getComponent<Button>(); b && b->enabled()) return b;
        if (t->gameObject().getComponent<Canvas>()) break;
    }
    return nullptr;
}

}  // namespace

UiRect UiDrawItem::visibleRect() const {
    return clipped ? intersect(rect, clip) : rect;
}

std::vector<Canvas*> Ui::rootCanvases(const Scene& scene) {
    std::vector<Canvas*> out;
    for (Canvas* c : scene.findObjectsOfType<Canvas>()) {
        if (c->isActiveAndEnabled() && rootCanvasOf(c->gameObject()) == c) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

namespace {

std::atomic<uint64_t> passes{0};

void layOut(const Scene& scene, LaidOut& out) {
    passes.fetch_add(1, std::memory_order_relaxed);
    out = LaidOut{};
    out.made = true;
    out.version = scene.layoutVersion();
    out.canvasesConstructed = Canvas::constructed();
    out.screenWidth = Screen::width();
    out.screenHeight = Screen::height();
    // Every canvas and the objects above it are watched, so one switched on, moved or
    // destroyed anywhere counts as a change.
    for (Canvas* c : scene.findObjectsOfType<Canvas>(true)) {
        out.canvases.emplace_back(*c);
        for (Transform* t = &c->transform(); t; t = t->parent()) t->gameObject().watchLayout();
    }
    const std::vector<Canvas*> roots = Ui::rootCanvases(scene);
    out.modal = topmostModal(roots);
    for (Canvas* c : roots) {
        visit(c->gameObject(), canvasMap(*c), c->scaleFactor(), true, c, out);
    }
    // A pass that moved something itself (a box brought into step with its anchors) is made
    // again when next asked for, as children were placed before their parents settled.
}

// The scene's layout, made again only when something it depends on changed; the button
// tints follow the pointer state on every call.
const LaidOut& laidOut(const Scene& scene) {
    auto& slot = const_cast<Scene&>(scene).systemSlot("ui.layout");
    if (!slot) slot = std::make_shared<LaidOut>();
    auto& cache = *static_cast<LaidOut*>(slot.get());
    // A pass that brought boxes into step with their anchors placed their children too early:
    // lay out again at once (a few times at most), so no frame shows the unsettled layout.
    for (int pass = 0; pass < 3 && !cache.current(scene); ++pass) layOut(scene, cache);
    for (const auto& [button, own] : cache.buttons) {
        Graphic* g = button->assignedTargetGraphic();
        if (!g) g = own;
        if (g) g->tint = button->currentTint();
    }
    return cache;
}

}  // namespace

std::vector<UiDrawItem> Ui::layout(const Scene& scene) {
    return laidOut(scene).items;
}

uint64_t Ui::layoutPasses() {
    return passes.load(std::memory_order_relaxed);
}

UiRect Ui::screenRect(const GameObject& object) {
    return mapOf(object).apply(RectTransform::localRectOf(object));
}

GameObject* Ui::raycast(const Scene& scene, const glm::vec2& p) {
    const LaidOut& ui = laidOut(scene);
    const UiDrawItem* hit = topmost(ui.items, p, ui.modal);
    return hit ? hit->object : nullptr;
}

const Canvas* Ui::modalCanvas(const Scene& scene) {
    return laidOut(scene).modal;
}

Slider* Ui::focusedSlider() {
    Slider* s = pointer().focused.get();
    return s && s->isActiveAndEnabled() ? s : nullptr;
}

void Ui::setFocusedSlider(Slider* slider) {
    pointer().focused = slider;
}

Button* Ui::buttonAt(const Scene& scene, const glm::vec2& p) {
    return handlerOf(raycast(scene, p));
}

bool Ui::isPointerOverUi(const Scene& scene, const glm::vec2& p) {
    return raycast(scene, p) != nullptr;
}

bool Ui::handlePointer(const Scene& scene, const UiPointer& p) {
    PointerState& s = pointer();
    const LaidOut& ui = laidOut(scene);
    const UiDrawItem* hit = topmost(ui.items, p.position, ui.modal);
    // Listeners below may change the UI and so the layout: nothing of it is read after them.
    GameObject* under = hit ? hit->object : nullptr;
    const float hitScale = hit ? hit->scale : 1.0f;
    Button* overButton = handlerOf(under);
    if (p.down) {
        s.claimed = under != nullptr;
        s.pressed = overButton && overButton->interactable ? overButton : nullptr;
        Slider* slider = sliderOf(under);
        s.dragged = slider && slider->interactable ? slider : nullptr;
        if (slider) s.focused = slider;
    }
    if (Slider* slider = s.dragged.get(); slider && (p.down || p.held || p.up)) {
        const UiRect rect = screenRect(slider->gameObject());
        const float scale = under == &slider->gameObject() ? hitScale : s.draggedScale;
        s.draggedScale = scale;
        slider->setValue(slider->valueAtScreenX(p.position.x, rect, scale));
    }
    s.pressedIsOver = s.pressed && s.pressed.get() == overButton;
    s.hovered = overButton;
    const bool claimed = s.claimed && (p.down || p.held || p.up);
    if (p.up) {
        Button* pressed = s.pressed.get();
        s.pressed = nullptr;
        s.pressedIsOver = false;
        s.claimed = false;
        s.dragged = nullptr;
        if (pressed && pressed == overButton) pressed->click();
    }
    return claimed;
}

bool Ui::pressClaimed() {
    return pointer().claimed;
}

void Ui::resetPointer() {
    pointer() = PointerState{};
}

Button::State Ui::pointerStateOf(const Button& button) {
    const PointerState& s = pointer();
    if (s.pressed.get() == &button && s.pressedIsOver) return Button::State::Pressed;
    if (s.hovered.get() == &button && !s.pressed) return Button::State::Highlighted;
    return Button::State::Normal;
}

Button* Ui::findButton(const Scene& scene, std::string_view name) {
    auto buttons = scene.findObjectsOfType<Button>();
    if (const Canvas* modal = modalCanvas(scene)) {
        std::erase_if(buttons,
                      [modal](const Button* b) { return rootCanvasOf(b->gameObject()) != modal; });
    }
    for (Button* b : buttons) {
        if (b->isActiveAndEnabled() && b->gameObject().name() == name) return b;
    }
    for (Button* b : buttons) {
        if (b->isActiveAndEnabled() && b->label() == name) return b;
    }
    return nullptr;
}

bool Ui::pressButton(const Scene& scene, std::string_view name) {
    Button* b = findButton(scene, name);
    if (!b) {
        for (ButtonReveal* r : scene.findObjectsOfType<ButtonReveal>()) {
            if (!r->isActiveAndEnabled() || !r->reveal) continue;
            const bool lists =
                std::any_of(r->hidden.begin(), r->hidden.end(),
                            [&](const Ref<GameObject>& o) { return o && o->name() == name; });
            if (!lists) continue;
            r->reveal();
            b = findButton(scene, name);
            break;
        }
    }
    return b && b->click();
}

Text* Ui::findText(const Scene& scene, std::string_view name) {
    const auto texts = scene.findObjectsOfType<Text>();
    for (Text* t : texts) {
        if (t->isActiveAndEnabled() && t->gameObject().name() == name) return t;
    }
    for (Text* t : texts) {
        if (t->isActiveAndEnabled() && t->text == name) return t;
    }
    return nullptr;
}

UiMesh Ui::buildMesh(const Scene& scene) {
    UiMesh mesh;
    for (const UiDrawItem& item : laidOut(scene).items) {
        if (!item.graphic) continue;
        const size_t first = mesh.vertices.size();
        item.graphic->buildMesh(item.rect, item.scale, mesh);
        if (item.clipped) clipQuads(mesh, first, item.clip);
    }
    return mesh;
}

}  // namespace orbiclast
