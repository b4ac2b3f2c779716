#include "ui/GameLayout.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "camera/CameraShake.h"
#include "camera/SCameraControl.h"
#include "camera/ViewReach.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/ComfortSettings.h"
#include "ui/CountryPanel.h"
#include "ui/TopBar.h"

namespace orbiclast {
namespace {

constexpr float kToolGap = 4.0f;
constexpr float kWideTool = 112.0f;
constexpr float kRoomyTool = 96.0f;  // below this a portrait bar takes two rows
constexpr float kNarrowTool = 56.0f;

// A tool's name stays on one line: smaller where the button is narrow, down to the smallest
// readable size; a name still too long at that size runs a little past its box.
void fitOnOneLine(Text& text, float width, float scale) {
    constexpr float kNameSize = 14.0f;
    text.wrap = false;
    text.fontSize = kNameSize;
    const std::shared_ptr<Font> font = text.font ? text.font : Font::defaultFont();
    if (!font) return;
    const float px = font->measureWidth(text.text, kNameSize * scale);
    if (px <= width * scale) return;
    text.fontSize = std::max(GameLayout::kMinFontPx / scale, kNameSize * width * scale / px);
}

}  // namespace

GameLayout GameLayout::compute(glm::vec2 screenPx, float uiScale, int toolCount) {
    GameLayout l;
    const glm::vec2 screen = glm::max(screenPx, glm::vec2(1.0f));
    // Never below one pixel per unit (that keeps 48-unit targets 48 px), and never so large
    // that the canvas gets smaller than the smallest phone the layout is made for.
    const float shorter = std::min(screen.x, screen.y);
    const float longer = std::max(screen.x, screen.y);
    l.scale = std::clamp(shorter / 720.0f * std::max(uiScale, 0.1f), 1.0f,
                         std::max(1.0f, std::min(shorter / 360.0f, longer / 640.0f)));
    l.canvas = screen / l.scale;
    const float avail = l.canvas.x - 2.0f * kMargin;

    // Top controls: one row, planet stepping at the right, when they fit; else a flow.
    const std::vector<TopControl>& controls = topControls();
    l.top.assign(controls.size(), LayoutBox{});
    float total = 0.0f;
    for (const TopControl& c : controls) total += c.width;
    total += kGap * static_cast<float>(controls.size() - 1);
    if (total <= avail) {
        float x = kMargin;
        for (size_t i = 0; i < controls.size(); ++i) {
            if (controls[i].right) continue;
            l.top[i] = {{x, kMargin}, {controls[i].width, kControlHeight}};
            x += controls[i].width + kGap;
        }
        x = l.canvas.x - kMargin;
        for (size_t i = controls.size(); i-- > 0;) {
            if (!controls[i].right) continue;
            x -= controls[i].width;
            l.top[i] = {{x, kMargin}, {controls[i].width, kControlHeight}};
            x -= kGap;
        }
        l.topRows = 1;
    } else {
        // The controls that keep the longest, in their own order, and More at the right end.
        std::vector<size_t> order(controls.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return controls[a].keep > controls[b].keep; });
        l.behindMore.assign(controls.size(), true);
        float used = kMoreWidth;
        for (size_t i : order) {
            if (used + kGap + controls[i].width > avail) break;
            used += kGap + controls[i].width;
            l.behindMore[i] = false;
        }
        float x = kMargin;
        for (size_t i = 0; i < controls.size(); ++i) {
            if (l.behindMore[i]) continue;
            l.top[i] = {{x, kMargin}, {controls[i].width, kControlHeight}};
            x += controls[i].width + kGap;
        }
        l.more = {{l.canvas.x - kMargin - kMoreWidth, kMargin}, {kMoreWidth, kControlHeight}};
        l.topRows = 1;
    }
    const float topBottom = kMargin + kControlHeight;
    l.planetName = {{kMargin, topBottom + kGap}, {140.0f, 32.0f}};
    l.resume = {{l.canvas.x * 0.5f - 65.0f, topBottom + kGap}, {130.0f, kControlHeight}};

    // Tool bar: one row when each tool gets room (or the screen is wide rather than tall),
    // else two rows, so every tool stays on the screen.
    const int n = std::max(1, toolCount);
    auto widthFor = [&](int perRow) {
        return (avail - kToolGap * static_cast<float>(perRow - 1)) / static_cast<float>(perRow);
    };
    const float oneRow = widthFor(n);
    const bool landscape = l.canvas.x > l.canvas.y;
    l.toolRows = oneRow >= kRoomyTool || (landscape && oneRow >= kNarrowTool) ? 1 : 2;
    const int perRow = (n + l.toolRows - 1) / l.toolRows;
    const float toolW = std::min(kWideTool, widthFor(perRow));
    const float toolH = std::clamp(toolW * 0.93f, 80.0f, 104.0f);
    const float barH =
        toolH * static_cast<float>(l.toolRows) + kToolGap * static_cast<float>(l.toolRows - 1);
    l.toolBar = {{kMargin, l.canvas.y - kMargin - barH}, {avail, barH}};
    l.tools.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow;
        const int inRow = std::min(perRow, n - row * perRow);
        const float rowW =
            toolW * static_cast<float>(inRow) + kToolGap * static_cast<float>(inRow - 1);
        const float x0 = kMargin + (avail - rowW) * 0.5f;
        const int col = i - row * perRow;
        l.tools[static_cast<size_t>(i)] = {
            {x0 + static_cast<float>(col) * (toolW + kToolGap),
             l.toolBar.pos.y + static_cast<float>(row) * (toolH + kToolGap)},
            {toolW, toolH}};
    }

    // More's menu: columns from the right edge down to the tool bar, as many as it needs.
    if (!l.behindMore.empty()) {
        std::vector<size_t> items;
        float itemW = 0.0f;
        for (size_t i = 0; i < controls.size(); ++i) {
            if (!l.behindMore[i]) continue;
            items.push_back(i);
            itemW = std::max(itemW, controls[i].width);
        }
        const float menuTop = topBottom + kGap;
        const int perColumn =
            std::max(1, static_cast<int>((l.toolBar.pos.y - menuTop) / (kControlHeight + kGap)));
        const int columns =
            std::max(1, (static_cast<int>(items.size()) + perColumn - 1) / perColumn);
        itemW = std::min(
            itemW, (avail - kGap * static_cast<float>(columns - 1)) / static_cast<float>(columns));
        for (size_t k = 0; k < items.size(); ++k) {
            const int column = static_cast<int>(k) / perColumn;
            const int row = static_cast<int>(k) % perColumn;
            const float right = l.canvas.x - kMargin - static_cast<float>(column) * (itemW + kGap);
            l.top[items[k]] = {
                {right - itemW, menuTop + static_cast<float>(row) * (kControlHeight + kGap)},
                {itemW, kControlHeight}};
        }
    }

    l.free = {{kMargin, topBottom + kGap},
              {avail, std::max(1.0f, l.toolBar.pos.y - kGap - topBottom - kGap)}};

    // The casualty board keeps beside the planet (framed in the free area) where it can; it shrinks
    // for that, and to the width, but never so far that its text drops below the smallest readable
    // size. A narrow screen has no room beside the planet: there the board folds into its total and
    // opens over it. The globe is 2 of the 2.2 units the framing fits in the free area (the rest is
    // margin for the atmosphere).
    const float discRight = l.free.pos.x + l.free.size.x * 0.5f +
                            std::min(l.free.size.x, l.free.size.y) * 0.5f * (2.0f / 2.2f);
    const float beside = l.canvas.x - kMargin - kGap - discRight;
    const float leastScale = kMinFontPx / kBoardFont;
    l.boardFolds = l.canvas.x < kBoardNarrow || beside < kBoardWidth * leastScale;
    const float room = l.boardFolds ? avail : std::min(avail, beside);
    l.boardScale = std::clamp(room / kBoardWidth, leastScale, 1.0f);
    const float boardW = kBoardWidth * l.boardScale;
    // At the right edge when it fits: the planet's name sits at the left.
    const float boardX = boardW <= avail ? l.canvas.x - kMargin - boardW
                                         : std::max(0.0f, (l.canvas.x - boardW) * 0.5f);
    // Below the planet's name when the two would share the left edge.
    const float boardY = boardX < l.planetName.pos.x + l.planetName.size.x + kGap
                             ? l.planetName.pos.y + l.planetName.size.y + kGap
                             : topBottom + kGap;
    // Down to the tool bar: as many rows as fit show, the rest scroll.
    l.boardMaxHeight = std::max(1.0f, (l.toolBar.pos.y - kGap - boardY) / l.boardScale);
    l.board = {{boardX, boardY}, {kBoardWidth, l.boardMaxHeight}};
    return l;
}

glm::vec4 GameLayout::freePixels() const {
    const float h = canvas.y * scale;
    return {free.pos.x * scale, h - free.bottom() * scale, free.size.x * scale,
            free.size.y * scale};
}

void GameLayoutControl::lateUpdate() {
    // The player's UI scale (Settings) sizes the game's controls as it does the menus.
    uiScale =
        static_cast<float>(ComfortSettings::read(Services::settings()).uiScalePercent) / 100.0f;
    const glm::ivec2 screen{Screen::width(), Screen::height()};
    if (screen != seenScreen_ || uiScale != seenScale_) applyNow();
    const GameObject* r = ring.get();
    const bool ringed = r && r->activeSelf();
    if (ringed != ringed_) {
        ringed_ = ringed;
        // Stand back for the ring, and come back to the usual place without it, in either
        // scene mode.
        if (GameObject* p = pivot.get()) {
            if (auto* orbit = p->getComponent<SCameraControl>()) {
                orbit->setReach(ringed ? kRingDistance / kRestDistance : 1.0f);
            }
        }
    }
    frameCamera();
}

void GameLayoutControl::place(std::string_view name, const LayoutBox& box) {
    Canvas* c = canvas.get();
    if (!c) return;
    for (Transform* child : c->transform().children()) {
        if (child->gameObject().name() == name) return place(child->gameObject(), box);
    }
}

void GameLayoutControl::place(GameObject& object, const LayoutBox& box) {
    auto* rt = object.getComponent<RectTransform>();
    if (!rt) rt = object.addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
    rt->sizeDelta = box.size;
    rt->setAnchoredPosition({box.pos.x, -box.pos.y});
}

void GameLayoutControl::applyNow() {
    seenScreen_ = {Screen::width(), Screen::height()};
    seenScale_ = uiScale;
    Canvas* c = canvas.get();
    if (!c) return;
    GameObject* bar = nullptr;
    for (Transform* child : c->transform().children()) {
        if (child->gameObject().name() == "ToolBar") bar = &child->gameObject();
    }
    const int toolCount = bar ? static_cast<int>(bar->transform().children().size()) : 0;
    layout_ = GameLayout::compute(glm::vec2(seenScreen_), uiScale, toolCount);
    c->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c->constantScaleFactor = layout_.scale;

    const std::vector<TopControl>& controls = topControls();
    // Controls behind More live in its menu (shown while open), the rest on the canvas.
    GameObject* moreObject = c->gameObject().scene().find("More", true);
    MoreMenu* more = moreObject ? moreObject->getComponent<MoreMenu>() : nullptr;
    GameObject* menu = more ? more->list.get() : nullptr;
    std::vector<GameObject*> behind;
    for (size_t i = 0; i < controls.size(); ++i) {
        GameObject* control = c->gameObject().scene().find(std::string(controls[i].name), true);
        if (!control) continue;
        const bool hidden = menu && !layout_.behindMore.empty() && layout_.behindMore[i];
        Transform* parent = hidden ? &menu->transform() : &c->transform();
        if (control->transform().parent() != parent) control->transform().setParent(parent, false);
        if (hidden) behind.push_back(control);
        place(*control, layout_.top[i]);
    }
    if (more) {
        more->setItems(behind);
        moreObject->setActive(!behind.empty());
        if (!behind.empty()) place(*moreObject, layout_.more);
    }
    place("ToolBar", layout_.toolBar);
    if (bar) {
        size_t i = 0;
        for (Transform* tool : bar->transform().children()) {
            if (i >= layout_.tools.size()) break;
            const LayoutBox& box = layout_.tools[i++];
            auto* rt = tool->gameObject().getComponent<RectTransform>();
            if (!rt) continue;
            rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
            rt->sizeDelta = box.size;
            rt->setAnchoredPosition(
                {box.pos.x - layout_.toolBar.pos.x, layout_.toolBar.pos.y - box.pos.y});
            // Icon on top, the name under it (room for two lines), the key badge in a corner.
            const float icon = std::clamp(box.size.y - 44.0f, 32.0f, 64.0f);
            for (Transform* part : tool->children()) {
                auto* prt = part->gameObject().getComponent<RectTransform>();
                if (!prt) continue;
                const std::string& partName = part->gameObject().name();
                if (partName == "Icon") {
                    prt->sizeDelta = {icon, icon};
                    prt->setAnchoredPosition({0.0f, -4.0f});
                } else if (partName == "Name") {
                    prt->sizeDelta = {box.size.x - 2.0f, box.size.y - icon - 8.0f};
                    prt->setAnchoredPosition({0.0f, 2.0f});
                    if (auto* text = part->gameObject().getComponent<Text>()) {
                        fitOnOneLine(*text, prt->sizeDelta.x, layout_.scale);
                    }
                }
            }
        }
    }
    place("CasualtyBoard", layout_.board);
    place("PlanetName", layout_.planetName);
    place("Continue", layout_.resume);
    for (Transform* child : c->transform().children()) {
        const std::string& name = child->gameObject().name();
        if (name == "CasualtyBoard") {
            child->setLocalScale(glm::vec3(layout_.boardScale));
        } else if (auto* panel = child->gameObject().getComponent<CasualtyPanel>()) {
            panel->setFolding(layout_.boardFolds);
        }
    }
}

void GameLayoutControl::frameCamera() {
    Camera* cam = camera.get();
    if (!cam) return;
    const float w = static_cast<float>(std::max(1, Screen::width()));
    const float h = static_cast<float>(std::max(1, Screen::height()));
    const glm::vec4 free = layout_.freePixels();
    // The planet's half-height at the rest distance, as a tangent, fills half the free height
    // and its half-width half the free width; so does the ring's rim, as the view sees it.
    const float rest = ringed_ ? kRingDistance : kRestDistance;
    float reachY = std::tan(std::asin(std::min(0.95f, kFramedRadius / rest)));
    float reachX = reachY;
    const GameObject* r = ring.get();
    const GameObject* p = pivot.get();
    if (ringed_ && r && p) {
        const glm::vec2 rim =
            ViewReach::ofRing(*r, cam->transform().rotation(), p->transform().position(), rest) *
            kRingMargin;
        reachX = std::max(reachX, rim.x);
        reachY = std::max(reachY, rim.y);
    }
    const float tanHalf =
        std::max(reachY * h / std::max(8.0f, free.w), reachX * h / std::max(8.0f, free.z));
    cam->fieldOfView = glm::degrees(2.0f * std::atan(tanHalf));
    const glm::vec2 target{(free.x + free.z * 0.5f) / w * 2.0f - 1.0f,
                           (free.y + free.w * 0.5f) / h * 2.0f - 1.0f};
    glm::vec2 centre{0.0f};
    if (p) {
        const Transform& t = cam->transform();
        const glm::vec3 local =
            glm::inverse(t.rotation()) * (p->transform().position() - t.position());
        if (local.z > 1e-3f) {
            centre = {local.x / (local.z * tanHalf * cam->aspect()), local.y / (local.z * tanHalf)};
        }
    }
    cam->lensShift = target - centre;
    if (const auto* shake = cam->gameObject().getComponent<CameraShake>())
        cam->lensShift += shake->offset(cam->aspect());
}

}  // namespace orbiclast
