#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "countries/CountryFinder.h"
#include "game/GameSceneFixture.h"
#include "platform/Camera.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "scenes/StateDump.h"
#include "share/ShareUi.h"
#include "state/ComfortSettings.h"

namespace orbiclast {
namespace {

struct Opener {
    const char* panel;  // the panel object
    const char* how;    // the button that opens it ("" for the share dialog, shown directly)
};
const Opener kPanels[] = {{"SettingsPanel", "Settings"}, {"SubMenuFrame", "Planets"},
                          {"RoadmapPanel", "Roadmap"},   {"LabPanel", "Lab"},
                          {"HistoryPanel", "History"},   {"Box", ""}};

const glm::ivec2 kWindows[] = {{360, 640},  {390, 844},   {720, 1280}, {1280, 720},
                               {1280, 800}, {1920, 1080}, {3840, 2160}};

bool inside(const UiRect& r, const UiRect& in) {
    return r.min.x >= in.min.x - 0.5f && r.min.y >= in.min.y - 0.5f && r.max.x <= in.max.x + 0.5f &&
           r.max.y <= in.max.y + 0.5f;
}

bool under(const GameObject* o, const GameObject& root) {
    for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
        if (&t->gameObject() == &root) return true;
    }
    return false;
}

class PanelLayout : public test::GameSceneFixture {
protected:
    void resize(glm::ivec2 window, int percent) {
        Services::settings().setString(ComfortSettings::kUiScaleKey, std::to_string(percent));
        Screen::setSize(window.x, window.y);
        input.setScreenSize(window.x, window.y);
        t.step();
        t.step();
    }
    Panel* panel(const char* name) {
        GameObject* o = t.scene().find(name, true);
        return o ? o->getComponent<Panel>() : nullptr;
    }
    void open(const Opener& o) {
        if (std::string(o.how) == "History") {  // its button is in the settings panel
            ASSERT_TRUE(Ui::pressButton(t.scene(), "Settings"));
            t.step();
        }
        if (*o.how) {
            ASSERT_TRUE(Ui::pressButton(t.scene(), o.how)) << o.how;
        } else {
            auto* dialog = t.scene().findObjectOfType<ShareDialog>(true);
            ASSERT_NE(dialog, nullptr);
            dialog->show({"missing.png", "s", "t", ""}, [](ShareResult, const std::string&) {});
        }
        t.step();
        t.step();
    }
    // Feeds `events` in the next frame and lets the UI take the pointer, as the window does.
    void uiFrame(const std::function<void(InputState&)>& events) {
        frameWith([&](InputState& in) {
            events(in);
            const PointerState p = in.pointer();
            UiPointer ui{p.position, p.down, p.held, p.up};
            if (Ui::handlePointer(t.scene(), ui)) in.claimPointerForUi();
        });
    }
    // A press and release of the mouse at a screen point (bottom-left origin).
    void tap(glm::vec2 p) {
        const float y = static_cast<float>(Screen::height()) - p.y;
        uiFrame([&](InputState& in) { in.mouseButtonDown(0, p.x, y); });
        uiFrame([&](InputState& in) { in.mouseButtonUp(0, p.x, y); });
    }
};

// Every panel at every window of the table and UI scale: on screen, clear of the tool bar and
// of its opener unless it covers the screen, its Close reachable by a real press, its targets
// at least 48 px and its labels at least 13 px.
TEST_F(PanelLayout, EveryPanelFitsEveryWindowAndClosesFromItsOwnButton) {
    for (const glm::ivec2 window : kWindows) {
        for (const int percent : {80, 100, 150}) {
            resize(window, percent);
            const UiRect screen{{0.0f, 0.0f}, glm::vec2(window)};
            for (const Opener& o : kPanels) {
                SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y) + " at " +
                             std::to_string(percent) + "% " + o.panel);
                open(o);
                Panel* p = panel(o.panel);
                ASSERT_NE(p, nullptr);
                ASSERT_TRUE(p->isOpen());
                const UiRect box = Ui::screenRect(p->gameObject());
                EXPECT_TRUE(inside(box, screen)) << "off the screen";
                const bool modal = std::string(o.panel) == "Box";
                if (!modal && !p->covering()) {
                    EXPECT_FALSE(overlaps(box, Ui::screenRect(*t.scene().find("ToolBar"))))
                        << "over the tool bar";
                    // Unless the opener lies behind More (its menu closes as it opens the panel).
                    const GameObject* opener = *o.how ? t.scene().find(o.how) : nullptr;
                    if (opener && std::string(o.how) != "History") {
                        EXPECT_FALSE(overlaps(box, Ui::screenRect(*opener))) << "over its opener";
                    }
                }
                for (const UiDrawItem& item : Ui::layout(t.scene())) {
                    if (!under(item.object, p->gameObject())) continue;
                    if (item.button && item.graphic == item.button->targetGraphic()) {
                        EXPECT_GE(std::min(item.rect.width(), item.rect.height()), 47.5f)
                            << item.object->name();
                    }
                    if (const auto* text = dynamic_cast<const Text*>(item.graphic);
                        text && !text->text.empty()) {
                        EXPECT_GE(text->fontSize * item.scale, 13.0f) << text->text;
                    }
                }
                Button* close = p->closeButton();
                ASSERT_NE(close, nullptr);
                const UiRect at = Ui::screenRect(close->gameObject());
                EXPECT_TRUE(inside(at, box)) << "Close outside its panel";
                EXPECT_EQ(Ui::buttonAt(t.scene(), at.center()), close) << "Close is covered";
                tap(at.center());
                t.step();
                EXPECT_FALSE(p->isOpen()) << "Close did not close it";
            }
        }
    }
}

// Settings is taller than a landscape window: its rows scroll under a fixed header by the
// wheel, a mouse drag or a finger, the indicator shows, and a drag presses no button.
TEST_F(PanelLayout, ATallPanelScrollsByWheelDragAndTouchWithItsIndicator) {
    resize({1280, 720}, 100);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Settings"));
    t.step();
    t.step();
    Panel* p = panel("SettingsPanel");
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->scrollRange(), 0.0f);
    EXPECT_TRUE(t.scene().find("ScrollIndicator")->activeInHierarchy());
    const UiRect view = Ui::screenRect(*t.scene().find("View"));
    const glm::vec2 mid = view.center();
    const float top = static_cast<float>(Screen::height());

    frameWith([&](InputState& in) {
        in.mouseMove(mid.x, top - mid.y);
        in.scroll(-1.0f);
    });
    EXPECT_GT(p->scroll(), 0.0f) << "wheel";
    p->setScroll(0.0f);

    // A drag upwards from the Mute button: the rows follow, Mute is not pressed.
    const UiRect mute = Ui::screenRect(*t.scene().find("Mute"));
    const bool muted = t.scene().find("Mute")->getComponentInChildren<Text>()->text == "Mute: on";
    const glm::vec2 from = mute.center();
    uiFrame([&](InputState& in) { in.mouseButtonDown(0, from.x, top - from.y); });
    for (int i = 1; i <= 5; ++i) {
        uiFrame([&](InputState& in) { in.mouseMove(from.x, top - from.y - 20.0f * i); });
    }
    uiFrame([&](InputState& in) { in.mouseButtonUp(0, from.x, top - from.y - 100.0f); });
    t.step();
    EXPECT_NEAR(p->scroll(), std::min(100.0f, p->scrollRange()), 1.0f) << "mouse drag";
    EXPECT_EQ(t.scene().find("Mute")->getComponentInChildren<Text>()->text == "Mute: on", muted);

    p->setScroll(0.0f);
    uiFrame([&](InputState& in) { in.touchBegin(1, mid.x, top - mid.y); });
    uiFrame([&](InputState& in) { in.touchMove(1, mid.x, top - mid.y - 60.0f); });
    uiFrame([&](InputState& in) { in.touchEnd(1, mid.x, top - mid.y - 60.0f); });
    EXPECT_NEAR(p->scroll(), std::min(60.0f, p->scrollRange()), 1.0f) << "touch drag";

    // Scrolled to the end, the last row shows inside the view and its buttons can be pressed.
    p->setScroll(p->scrollRange());
    t.step();
    const UiRect history = Ui::screenRect(*t.scene().find("History"));
    EXPECT_TRUE(inside(history, view));
    EXPECT_EQ(Ui::buttonAt(t.scene(), history.center())->gameObject().name(), "History");
    // A row scrolled out of view is neither drawn nor hit.
    const UiRect quality = Ui::screenRect(*t.scene().find("Quality"));
    EXPECT_FALSE(overlaps(quality, view));
    EXPECT_NE(Ui::buttonAt(t.scene(), quality.center()),
              t.scene().find("Quality")->getComponent<Button>());
}

// The casualty board with nine countries hit, at every window of the table and UI scale: its
// total on screen, a 48 px target with readable text, clear of the tool bar; where there is room
// the rows show at once beside the planet (1280x720 has that room), else (always below 600 canvas
// units across) the board starts folded into its total and a tap on it opens the rows.
TEST_F(PanelLayout, TheCasualtyBoardKeepsBesideThePlanetOrFoldsIntoItsTotal) {
    std::vector<int32_t> hits(GameInstance::getInstance().countries.size(), 0);
    ASSERT_GE(hits.size(), 9u);
    std::fill(hits.begin(), hits.begin() + 9, 1);
    t.scene().findObjectOfType<CountryFinder>(true)->restoreHits(hits);
    for (const glm::ivec2 window : kWindows) {
        for (const int percent : {80, 100, 150}) {
            resize(window, percent);
            SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y) + " at " +
                         std::to_string(percent) + "%");
            const UiRect screen{{0.0f, 0.0f}, glm::vec2(window)};
            const UiRect toolBar = Ui::screenRect(*t.scene().find("ToolBar"));
            GameObject* total = t.scene().find("CasualtyTotal");
            ASSERT_TRUE(total && total->activeInHierarchy());
            const UiRect totalBox = Ui::screenRect(*total);
            EXPECT_TRUE(inside(totalBox, screen));
            EXPECT_FALSE(overlaps(totalBox, toolBar));
            EXPECT_GE(totalBox.height(), 47.5f);
            const std::string line = total->getComponentInChildren<Text>()->text;
            EXPECT_EQ(line.rfind("Total dead: ", 0), 0u) << line;

            const float canvasWidth = RectTransform::localRectOf(*t.scene().find("Canvas")).width();
            Panel* list = panel("CasualtyList");
            ASSERT_NE(list, nullptr);
            const bool narrow = !list->isOpen();
            if (window == glm::ivec2(1280, 720) && percent <= 100) {
                EXPECT_FALSE(narrow) << "folded with room beside the planet";
            }
            EXPECT_TRUE(narrow || canvasWidth >= 600.0f) << "open on a narrow screen";
            if (narrow) {
                EXPECT_EQ(line.substr(line.size() - 3), "\u25B8") << "no sign that it opens";
                tap(totalBox.center());
                t.step();
                ASSERT_TRUE(list->isOpen()) << "a tap on the total did not open the rows";
            }
            const UiRect box = Ui::screenRect(list->gameObject());
            EXPECT_TRUE(inside(box, screen));
            EXPECT_FALSE(overlaps(box, toolBar));
            EXPECT_FALSE(overlaps(box, totalBox));
            for (const UiDrawItem& item : Ui::layout(t.scene())) {
                if (!under(item.object, list->gameObject())) continue;
                if (const auto* text = dynamic_cast<const Text*>(item.graphic);
                    text && !text->text.empty()) {
                    EXPECT_GE(text->fontSize * item.scale, 13.0f) << text->text;
                }
            }
            if (!narrow) {
                // Beside the planet's outline, not over it.
                Camera* camera = Camera::main(t.scene());
                ASSERT_NE(camera, nullptr);
                const glm::vec3 edge = camera->worldToScreenPoint(camera->transform().rotation() *
                                                                  glm::vec3(2.0f, 0.0f, 0.0f));
                EXPECT_LE(edge.x, std::min(box.min.x, totalBox.min.x) + 1.0f) << "over the planet";
                EXPECT_NEAR(list->rowsHeight(), 9 * 60.0f, 30.0f);
            } else {
                tap(totalBox.center());
                t.step();
                EXPECT_FALSE(list->isOpen()) << "a second tap did not fold it";
            }
        }
    }
}

// A finger or a mouse dragged over the rows scrolls them, with the indicator at the edge, and
// the wheel still does.
TEST_F(PanelLayout, TheCasualtyBoardScrollsByDragWithItsIndicator) {
    std::vector<int32_t> hits(GameInstance::getInstance().countries.size(), 0);
    std::fill(hits.begin(), hits.begin() + 20, 1);
    t.scene().findObjectOfType<CountryFinder>(true)->restoreHits(hits);
    resize({390, 844}, 100);
    const UiRect totalBox = Ui::screenRect(*t.scene().find("CasualtyTotal"));
    tap(totalBox.center());
    t.step();
    Panel* list = panel("CasualtyList");
    ASSERT_TRUE(list && list->isOpen());
    ASSERT_GT(list->scrollRange(), 0.0f) << "twenty rows fit at 390x844; the test needs more";
    Transform* indicatorAt = list->gameObject().transform().find("ScrollIndicator");
    ASSERT_NE(indicatorAt, nullptr);
    GameObject* indicator = &indicatorAt->gameObject();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->activeInHierarchy());
    Transform* viewAt = list->gameObject().transform().find("View");
    ASSERT_NE(viewAt, nullptr);
    GameObject* viewObject = &viewAt->gameObject();
    const UiRect view = Ui::screenRect(*viewObject);
    const glm::vec2 mid = view.center();
    const float top = static_cast<float>(Screen::height());

    uiFrame([&](InputState& in) { in.touchBegin(1, mid.x, top - mid.y); });
    uiFrame([&](InputState& in) { in.touchMove(1, mid.x, top - mid.y - 40.0f); });
    uiFrame([&](InputState& in) { in.touchEnd(1, mid.x, top - mid.y - 40.0f); });
    const float unitsPerPixel =
        RectTransform::localRectOf(*viewObject).height() / std::max(1.0f, view.height());
    EXPECT_NEAR(list->scroll(), 40.0f * unitsPerPixel, 1.0f) << "touch drag";
    const UiRect bar = Ui::screenRect(*indicator);
    EXPECT_LT(bar.max.y, view.max.y - 1.0f) << "the indicator did not move down";

    list->setScroll(0.0f);
    uiFrame([&](InputState& in) { in.mouseButtonDown(0, mid.x, top - mid.y); });
    for (int i = 1; i <= 3; ++i) {
        uiFrame([&](InputState& in) { in.mouseMove(mid.x, top - mid.y - 10.0f * i); });
    }
    uiFrame([&](InputState& in) { in.mouseButtonUp(0, mid.x, top - mid.y - 30.0f); });
    EXPECT_NEAR(list->scroll(), 30.0f * unitsPerPixel, 1.0f) << "mouse drag";

    list->setScroll(0.0f);
    frameWith([&](InputState& in) {
        in.mouseMove(mid.x, top - mid.y);
        in.scroll(-1.0f);
    });
    EXPECT_GT(list->scroll(), 0.0f) << "wheel";
}

// Borders says whether the map shows, and is offered only on the planet with countries.
TEST_F(PanelLayout, BordersShowsItsStateAndOnlyWhereThereAreCountries) {
    t.step();
    auto label = [&] {
        GameObject* b = t.scene().find("Borders", true);
        return b && b->activeInHierarchy() ? b->getComponentInChildren<Text>()->text : "(none)";
    };
    const std::string first = label();
    ASSERT_TRUE(first == "Borders: on" || first == "Borders: off") << first;
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Borders"));
    t.step();
    EXPECT_EQ(label(), first == "Borders: on" ? "Borders: off" : "Borders: on");
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Next"));
    t.simulate(2.0f);
    ASSERT_FALSE(GameInstance::getInstance().isEarth());
    EXPECT_EQ(label(), "(none)");
}

// Water and Oxygen change nothing: a tap on the game with one of them shows a short hint above
// the tool bar for a few seconds; a tap on the tool bar itself shows none.
TEST_F(PanelLayout, ATapWithAToolThatChangesNothingShowsAShortHint) {
    resize({390, 844}, 100);
    GameObject* hint = t.scene().find("ToolHint", true);
    ASSERT_NE(hint, nullptr);
    tap(Ui::screenRect(*t.scene().find("Oxygen")).center());
    t.step();
    EXPECT_FALSE(hint->activeSelf()) << "a tap on the tool bar";
    tap({195.0f, 422.0f});  // the planet
    t.step();
    ASSERT_TRUE(hint->activeSelf());
    EXPECT_EQ(hint->getComponentInChildren<Text>()->text,
              "Oxygen changes nothing yet: try Rocket or Laser");
    const UiRect box = Ui::screenRect(*hint);
    EXPECT_TRUE(inside(box, {{0.0f, 0.0f}, {390.0f, 844.0f}}));
    EXPECT_FALSE(overlaps(box, Ui::screenRect(*t.scene().find("ToolBar"))));
    t.simulate(3.0f);
    EXPECT_FALSE(hint->activeSelf());
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Rocket"));
    tap({195.0f, 422.0f});
    t.step();
    EXPECT_FALSE(hint->activeSelf()) << "the rocket changes something";
}

}  // namespace
}  // namespace orbiclast
