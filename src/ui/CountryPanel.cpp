/*
 * Builds the casualty board and the Borders button, and keeps both in step with the game. The
 * country component owns the rows and a version number; the controller polls that number each
 * frame and redraws the total, the list height and the visibility when it differs from the one
 * last seen. Folding goes through the same path: the layout marks the version as unseen and waits
 * for the next frame, while a tap redraws at once.
 */
#include "ui/CountryPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "countries/CountryFinder.h"
#include "countries/NumberUtil.h"
#include "platform/GameObject.h"
#include "platform/Material.h"
#include "platform/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Panel.h"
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
// The total is a target of its own: 48 px even at the smallest scale the layout gives the board.
constexpr float kTotalHeight = 64.0f;
// Used only for the height the list scrolls over; nothing here positions rows with it, so it has
// to match the 60 between the rows themselves.
constexpr float kRowStep = 60.0f;
// Rows are 56 high, centred 50 below their parent's top and 60 apart; their parent is raised
// so the first row starts 4 below the top of the list.
constexpr float kRowsRaise = 18.0f;

// Both anchors are set to one point, so the size is the object's real size and does not stretch
// with the parent.
RectTransform* place(GameObject* o, glm::vec2 anchor, glm::vec2 pivot, glm::vec2 size,
                     glm::vec2 position) {
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->sizeDelta = size;
    rt->setAnchoredPosition(position);
    return rt;
}

// Wrapping is off, so a long text stays on one line instead of growing into what lies below it.
Text* addText(GameObject* o, float size, TextAnchor alignment) {
    auto* t = o->addComponent<Text>();
    t->fontSize = size;
    t->alignment = alignment;
    t->color = kLabel;
    t->wrap = false;
    return t;
}

}  // namespace

// The Borders button is handled outside the version check because the planet and the map's
// visibility can change without the board changing. State and text are written only when they
// differ.
void CasualtyPanel::update() {
    if (finder.get() && board.get() && finder->boardVersion() != seenVersion_) apply();
    if (GameObject* button = borders.get()) {
        const bool offered = GameInstance::getInstance().isEarth();
        if (button->activeSelf() != offered) button->setActive(offered);
        Text* label = bordersLabel.get();
        const char* text = finder.get() && finder->mapVisible() ? "Borders: on" : "Borders: off";
        if (label && label->text != text) label->text = text;
    }
}

// The layout may call this repeatedly with the same answer; returning early then keeps the
// player's own choice to fold or open. Only a real change of width overrides it.
void CasualtyPanel::setFolding(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    folded_ = narrow;
    // No version seen yet, so the next update() redraws even though the rows are the same.
    seenVersion_ = ~0ull;
}

void CasualtyPanel::toggleFolded() {
    folded_ = !folded_;
    seenVersion_ = ~0ull;
    if (finder.get() && board.get()) apply();
}

// Needs a live finder and board; both callers check them first.
void CasualtyPanel::apply() {
    CountryFinder* rowsOwner = finder.get();
    // Recorded before the early returns, so a hidden board is not worked through again on each
    // frame.
    seenVersion_ = rowsOwner->boardVersion();
    const auto& rows = rowsOwner->boardRows();
    GameObject* whole = board.get();
    whole->setActive(GameInstance::getInstance().isEarth() && !rows.empty());
    Panel* panel = list.get();
    if (!panel) return;
    if (!whole->activeSelf()) {
        // A board that comes back later starts at its first row.
        panel->setScroll(0.0f);
        return;
    }
    // Only the list is hidden. The total is its sibling, so it stays on screen to be tapped open
    // again.
    panel->gameObject().setActive(!folded_);
    // With 3 rows the last centre is 50 + 120 - 18 = 152 below the list's top and its lower edge
    // 28 further, at 180; the height is 182, leaving 2 units under it.
    panel->setRowsHeight(kRowStep * static_cast<float>(rows.size()) + 2.0f);
    if (Text* line = total.get()) {
        std::string text;
        if (CountryFinder::familyMode()) {
            int64_t hits = 0;
            for (const auto& c : GameInstance::getInstance().countries) {
                if (c) hits += c->hit;
            }
            text = "Hits: " + std::to_string(hits);
        } else {
            int64_t dead = 0;
            for (const auto& c : GameInstance::getInstance().countries) {
                // Countries that were never hit add nothing, and empty entries are skipped.
                if (c && c->hit > 0) dead += c->getDead();
            }
            text = "Total dead: " + NumberUtil::FormatNumber(dead);
        }
        // The arrow points right while folded and down while open.
        line->text = text + (folded_ ? " \u25B8" : " \u25BE");
    }
}

void addCountryMapAndBoard(Scene& scene, CountryFinder& finder, Transform& canvas) {
    auto lines = std::make_shared<Material>("Sprites/Default");
    lines->setColor(kBorder);
    finder.lineMaterial = lines;

    // Right edge, below the planet buttons and above the tool bar (the game layout places and
    // sizes it); the menu buttons hold the left edge.
    GameObject* board = scene.createObject("CasualtyBoard", &canvas);
    // Pivoted at its top left, as the layout places it: children keep their offsets from it.
    place(board, {0.0f, 1.0f}, {0.0f, 1.0f}, {kPanelWidth, 440.0f}, {12.0f, -76.0f});
    board->setActive(false);

    GameObject* title = scene.createObject("CasualtyTotal", &board->transform());
    place(title, {0.5f, 1.0f}, {0.5f, 1.0f}, {kPanelWidth, kTotalHeight}, {0.0f, 0.0f});
    title->addComponent<Image>()->color = kPanel;
    auto* fold = title->addComponent<Button>();
    GameObject* totalLabel = scene.createObject("Label", &title->transform());
    auto* totalRect = totalLabel->addComponent<RectTransform>();
    totalRect->stretch(0.0f);
    // Set after stretch(), to make the label 24 units narrower than the button.
    totalRect->sizeDelta = {-24.0f, 0.0f};
    Text* total = addText(totalLabel, 22.0f, TextAnchor::MiddleLeft);

    PanelDef def;
    def.name = "CasualtyList";
    def.width = kPanelWidth;
    def.headerHeight = 0.0f;
    def.closeName = "";
    def.margin = 4.0f;
    def.leastRows = 0.0f;
    def.placement = PanelDef::Placement::Top;
    def.escapeCloses = false;
    def.color = kPanel;
    Panel* list = Panel::create(scene, &board->transform(), def);
    list->keepClearOf.push_back(title);

    // The board's rows sit at (100, -50 - 60 i) from their parent's top left.
    GameObject* rows = scene.createObject("CasualtyRows", &list->rows()->transform());
    place(rows, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {def.padding, kRowsRaise});
    finder.casualtiesParent = rows;
    finder.casualtyRowTemplate = makeTemplate("CasualtyRow", [](GameObject& row) {
        Scene& s = row.scene();
        auto* rt = row.addComponent<RectTransform>();
        // Puts the pivot 100 units in from the row's left edge (100 / 450, about 0.22), so a row
        // placed at x = 100 starts flush with its parent's left side.
        rt->pivot = {100.0f / (kPanelWidth - 20.0f), 0.5f};
        rt->sizeDelta = {kPanelWidth - 20.0f, 56.0f};
        GameObject* name = s.createObject("CountryName", &row.transform());
        auto* nameRect = name->addComponent<RectTransform>();
        // Name and number split the 450 units at 0.7: the name spans 8 to 315, the number 315 to
        // 442, so they cannot overlap.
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
        // Starts with no width; with the pivot at the left, any width set later grows to the
        // right. Its 30 units and the 24 of the text above fit the row's 56.
        barRect->sizeDelta = {0.0f, 30.0f};
        barRect->setAnchoredPosition({8.0f, 0.0f});
        bar->addComponent<RawImage>()->color = kBar;
    });

    // The board starts hidden, so its controller lives on an object that stays active.
    GameObject* holder = scene.createObject("CasualtyBoardControl", &canvas);
    auto* control = holder->addComponent<CasualtyPanel>();
    control->finder = &finder;
    control->board = board;
    control->list = list;
    control->total = total;
    // The listener belongs to the total's button, a different object from the controller, so it
    // holds a Ref and does nothing once the controller is gone.
    Ref<CasualtyPanel> controlRef(control);
    fold->onClick.addListener([controlRef] {
        if (CasualtyPanel* c = controlRef.get()) c->toggleFolded();
    });

    // Borders; the game layout puts it in the row of top controls.
    GameObject* button = scene.createObject("Borders", &canvas);
    place(button, {0.0f, 0.0f}, {0.0f, 0.0f}, {150.0f, 48.0f}, {12.0f, 128.0f});
    button->addComponent<Image>()->color = kPanel;
    CountryFinder* target = &finder;
    button->addComponent<Button>()->onClick.addListener(
        [target] { target->toggleMap(!target->mapVisible()); });
    GameObject* label = scene.createObject("Label", &button->transform());
    label->addComponent<RectTransform>()->stretch(4.0f);
    Text* bordersLabel = addText(label, 18.0f, TextAnchor::MiddleCenter);
    bordersLabel->text = "Borders: off";
    control->borders = button;
    control->bordersLabel = bordersLabel;
}

}  // namespace orbiclast
