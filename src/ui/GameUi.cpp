/*
 * Builds the game's on-screen controls and keeps the tool bar and the Scene Mode button up to date
 * from frame to frame. buildGameUi() makes the canvas and its buttons, wires them to the effects
 * controller and the initializer, and ends by attaching the component that lays them out. A tool's
 * button and its key both end in ToolBar::select(), which only passes the choice on;
 * ToolBar::update() then reads the selected tool back from the controller and colours the buttons.
 * The controller therefore holds the selection, and the highlight follows it however it was
 * changed.
 */
#include "ui/GameUi.h"

#include "assets/GameAssets.h"
#include "assets/ToolList.h"
#include "menu/MenuController.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "session/SInitializer.h"
#include "share/ShareUi.h"
#include "state/GameInstance.h"
#include "tools/EffectsController.h"
#include "ui/GameLayout.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

// Also the colour the buttons are built with, so losing the highlight returns a button to its
// first look.
constexpr glm::vec4 kPanel = uikit::kHudButton.color;
constexpr glm::vec4 kSelected{0.95f, 0.55f, 0.12f, 0.92f};
using uikit::kLabel;
constexpr glm::vec4 kBadge{0.0f, 0.0f, 0.0f, 0.55f};

using uikit::place;

using uikit::label;

Button* textButton(Scene& scene, Transform* canvas, const std::string& name, glm::vec2 anchor,
                   glm::vec2 size, glm::vec2 position, std::function<void()> onClick) {
    return uikit::button(scene, &canvas->gameObject(), name, name, size, position,
                         std::move(onClick), anchor, uikit::kHudButton);
}

}  // namespace

// Hands the tool over by name, not by number. Nothing is coloured here: update() sees the
// controller's new selection and moves the highlight.
void ToolBar::select(int tool) {
    const std::vector<GameTool>& list = gameTools();
    if (tool < 0 || tool >= static_cast<int>(list.size())) return;
    if (EffectsController* controller = tools.get()) {
        controller->selectTool(list[static_cast<size_t>(tool)].name);
    }
}

void ToolBar::update() {
    const std::vector<GameTool>& list = gameTools();
    bool keyboard = false;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].key != Key::Unknown && Input::getKeyDown(list[i].key)) {
            select(static_cast<int>(i));
            keyboard = true;
        }
    }
    // The key badges are for keyboard and mouse players: a finger hides them until the mouse
    // moves or a key is pressed again. A phone-shaped screen (portrait, under 600 px across) is
    // taken for a touch screen until then. The first frame's pointer is where it was, not a move.
    const glm::vec2 mouse(Input::mousePosition());
    const bool moved = seenMouse_ && mouse != lastMouse_;
    // Touch is tested first, so a frame with both a finger down and a pointer move counts as touch
    // and the badges stay hidden.
    if (Input::touchCount() > 0) {
        touchInput_ = true;
        pointerUsed_ = true;
    } else if (keyboard || moved || Input::pointer().scroll != 0.0f) {
        touchInput_ = false;
        pointerUsed_ = true;
    }
    // Stored on touch frames too, so a pointer position that changed during a touch is not taken
    // for a mouse move once the finger lifts.
    lastMouse_ = mouse;
    seenMouse_ = true;
    // A 390 x 844 screen starts without badges; turned to 844 x 390 it is no longer under 600
    // across and shows them. The guess counts only until pointerUsed_ is set, which is never
    // undone.
    const bool phone = Screen::width() < 600 && Screen::height() > Screen::width();
    const bool hide = touchInput_ || (!pointerUsed_ && phone);
    if (hide != badgesHidden_) {
        badgesHidden_ = hide;
        for (auto& badge : badges) {
            if (GameObject* b = badge.get()) b->setActive(!badgesHidden_);
        }
    }
    const EffectsController* controller = tools.get();
    // The controller's value is used directly as an index into the tool list, so the two must keep
    // the same order. Without a controller it is -1, which matches no button.
    const int selected = controller ? static_cast<int>(controller->selectedTool) : -1;
    // The UI hides its own presses from the game side, so this is a press on the game.
    if (selected >= 0 && selected < static_cast<int>(list.size()) &&
        list[static_cast<size_t>(selected)].press == EffectsController::PressKind::Nothing &&
        Input::getMouseButtonDown(0)) {
        if (Text* text = hintText.get()) {
            text->text = std::string(list[static_cast<size_t>(selected)].label) +
                         " changes nothing yet: try Rocket or Laser";
        }
        // A press at game time 10 shows the hint until 12.5, and another press meanwhile starts
        // the 2.5 seconds again.
        hintUntil_ = Time::time() + 2.5f;
    }
    if (GameObject* h = hint.get()) {
        const bool show = Time::time() < hintUntil_;
        if (show != h->activeSelf()) h->setActive(show);
        // Just above the tool bar, wherever the layout put it.
        const auto* barRect = gameObject().getComponent<RectTransform>();
        auto* hintRect = h->getComponent<RectTransform>();
        if (show && barRect && hintRect) {
            hintRect->anchorMin = hintRect->anchorMax = barRect->anchorMin;
            // The anchored position is that of the bar's pivot, so this moves from the pivot to
            // the middle of the top edge. With a pivot of (0.5, 0) and a height of 112 the step is
            // (0, 112); with (0, 1) it is half the width to the right. Copying the bar's anchor
            // first makes both positions count from the same point of the canvas.
            const glm::vec2 top = barRect->anchoredPosition() +
                                  barRect->size() * (glm::vec2(0.5f, 1.0f) - barRect->pivot);
            hintRect->setAnchoredPosition(top + glm::vec2(0.0f, 8.0f));
        }
    }
    // Everything below runs only when the selection changes, so per-frame work belongs above this
    // line. The initial -1 agrees with buttons that are all built unlit.
    if (selected == highlighted_) return;
    highlighted_ = selected;
    for (size_t i = 0; i < backgrounds.size(); ++i) {
        if (Image* image = backgrounds[i].get()) {
            image->color = static_cast<int>(i) == selected ? kSelected : kPanel;
        }
    }
}

// Polls the sphere instead of being told, so the button is right whatever switched the mode. A
// missing sphere counts as off.
void SceneModeButton::update() {
    const GameObject* s = sphere.get();
    const bool on = s && s->activeSelf();
    if (on == shownOn_) return;
    shownOn_ = on;
    if (Image* image = background.get()) image->color = on ? kSelected : kPanel;
}

// The camera, pivot, ring and background sphere are looked up by name once, so they must be in the
// scene before this is called. The initializer may be null, which leaves its buttons without
// effect; otherwise the buttons keep the plain pointer, and it must outlive them.
void buildGameUi(Scene& scene, const GameAssets& assets, const GameUiRefs& refs) {
    GameObject* canvasObject = scene.createObject("Canvas");
    canvasObject->setLayer(Layers::kUi);
    auto* canvas = canvasObject->addComponent<Canvas>();
    canvas->referenceResolution = {1280.0f, 720.0f};
    Transform* root = &canvasObject->transform();
    buildShareUi(scene);

    // The tool bar along the bottom edge.
    GameObject* bar = scene.createObject("ToolBar", root);
    const std::vector<GameTool>& list = gameTools();
    // Each tool takes 116 units, a 112 wide button and a gap of 4, after 8 units at the left. Ten
    // tools would make the bar 1168 wide, within the 1280 of the reference resolution.
    place(bar, {0.5f, 0.0f}, {static_cast<float>(list.size()) * 116.0f + 8.0f, 112.0f},
          {0.0f, 6.0f});
    auto* toolBar = bar->addComponent<ToolBar>();
    GameObject* hint = scene.createObject("ToolHint", root);
    auto* hintRect = hint->addComponent<RectTransform>();
    // With the pivot on its lower edge, the hint stands on the point that update() works out above
    // the bar.
    hintRect->pivot = {0.5f, 0.0f};
    hintRect->sizeDelta = {360.0f, 40.0f};
    hint->addComponent<Image>()->color = kBadge;
    // Presses on the hint go through to whatever is behind it.
    hint->getComponent<Image>()->raycastTarget = false;
    GameObject* hintLabel = scene.createObject("Label", &hint->transform());
    hintLabel->addComponent<RectTransform>()->stretch(4.0f);
    auto* hintText = hintLabel->addComponent<Text>();
    hintText->fontSize = 16.0f;
    hintText->alignment = TextAnchor::MiddleCenter;
    hintText->color = kLabel;
    hintText->wrap = false;
    hint->setActive(false);
    toolBar->hint = hint;
    toolBar->hintText = hintText;
    toolBar->tools = refs.tools;
    // Sized before the loop so that both lists are indexed by tool number, even where a tool has
    // no badge.
    toolBar->backgrounds.resize(list.size());
    toolBar->badges.resize(list.size());
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const GameTool& tool = list[static_cast<size_t>(i)];
        GameObject* b = scene.createObject(tool.label, &bar->transform());
        place(b, {0.0f, 0.5f}, {112.0f, 104.0f}, {8.0f + 116.0f * static_cast<float>(i), 0.0f});
        auto* background = b->addComponent<Image>();
        background->color = kPanel;
        toolBar->backgrounds[static_cast<size_t>(i)] = background;
        b->addComponent<Button>()->onClick.addListener([toolBar, i] { toolBar->select(i); });

        GameObject* icon = scene.createObject("Icon", &b->transform());
        place(icon, {0.5f, 1.0f}, {64.0f, 64.0f}, {0.0f, -6.0f});
        auto* iconImage = icon->addComponent<Image>();
        // The icons must be in the order of gameTools() and there must be at least as many of
        // them.
        iconImage->sprite = assets.toolIcons[static_cast<size_t>(i)];
        iconImage->raycastTarget = false;
        iconImage->preserveAspect = true;

        GameObject* name = scene.createObject("Name", &b->transform());
        place(name, {0.5f, 0.0f}, {112.0f, 28.0f}, {0.0f, 4.0f});
        auto* text = name->addComponent<Text>();
        text->text = tool.label;
        text->fontSize = 14.0f;
        text->alignment = TextAnchor::MiddleCenter;
        text->color = kLabel;

        // The key that selects the tool, as a small badge in the top-right corner.
        if (tool.key == Key::Unknown) continue;
        // Tools without a key have left the loop body by now, so their badge stays null and
        // update() passes over it. Anything every tool needs has to be built above.
        GameObject* badge = scene.createObject("Key", &b->transform());
        auto* badgeRect = badge->addComponent<RectTransform>();
        badgeRect->anchorMin = badgeRect->anchorMax = badgeRect->pivot = {1.0f, 1.0f};
        badgeRect->sizeDelta = {20.0f, 20.0f};
        badgeRect->setAnchoredPosition({-2.0f, -2.0f});
        auto* badgeImage = badge->addComponent<Image>();
        badgeImage->color = kBadge;
        badgeImage->raycastTarget = false;
        Text* digit = label(scene, badge, keyName(tool.key), 13.0f);
        digit->gameObject().getComponent<RectTransform>()->stretch(0.0f);
        digit->wrap = false;
        toolBar->badges[static_cast<size_t>(i)] = badge;
    }

    // Planet stepping, top right.
    SInitializer* initializer = refs.initializer;
    const glm::vec2 topRight{1.0f, 1.0f};
    // The three buttons are 128 units apart: 120 of button and 8 of gap.
    textButton(scene, root, "Previous", topRight, {120, 48}, {-268, -12}, [initializer] {
        if (initializer) initializer->loadPreviousPlanet();
    });
    textButton(scene, root, "Reload", topRight, {120, 48}, {-140, -12}, [initializer] {
        if (initializer) initializer->reload();
    });
    textButton(scene, root, "Next", topRight, {120, 48}, {-12, -12}, [initializer] {
        if (initializer) initializer->loadNextPlanet();
    });

    // Scene mode, top left (the quality switch is in the settings panel).
    const glm::vec2 topLeft{0.0f, 1.0f};
    Button* sceneMode =
        textButton(scene, root, "Scene Mode", topLeft, {150, 48}, {12, -12}, [initializer] {
            if (initializer) initializer->changeSceneMode();
        });
    auto* modeLook = sceneMode->gameObject().addComponent<SceneModeButton>();
    modeLook->background = sceneMode->gameObject().getComponent<Image>();
    modeLook->sphere = scene.find("BackgroundSphere", true);
    // Places all of the above (and the board, Borders and the lab list added later) for the
    // window's size, and frames the planet in the space they leave.
    auto* layout = canvasObject->addComponent<GameLayoutControl>();
    layout->canvas = canvas;
    if (GameObject* cam = scene.find("Main Camera")) layout->camera = cam->getComponent<Camera>();
    layout->pivot = scene.find("CameraPivot");
    layout->ring = scene.find("Ring", true);
}

}  // namespace orbiclast
