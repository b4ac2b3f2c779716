/*
 * Checks the game's screen layout in two ways: as bare arithmetic, by calling GameLayout::compute
 * with a window size and UI scale, and in the running game scene. The scene tests resize the
 * window through uiAt, which steps a frame and returns the "ui" part of the state dump as JSON;
 * they then measure the listed items in window pixels. Both ways share one table of window sizes
 * and the same limits, 48 px for a button's shorter side and 13 px for text. Controls are pressed
 * by name, and menus, lists and modes opened in a loop are closed again before the next window,
 * because one scene serves the whole test.
 */
#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "game/GameSceneFixture.h"
#include "platform/Camera.h"
#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "scenes/StateDump.h"
#include "ui/GameLayout.h"

namespace orbiclast {
namespace {

// A dumped rectangle in window pixels, with y growing downwards from the top edge, unlike the
// camera's screen points, which count from the bottom.
struct Box {
    float x, y, w, h;
    // Strict comparisons let neighbours share an edge: spans 0 to 48 and 48 to 96 do not overlap,
    // since 48 < 48 is false.
    bool overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
    // The edges count as inside, with no tolerance for rounding.
    bool inside(float width, float height) const {
        return x >= 0 && y >= 0 && x + w <= width && y + h <= height;
    }
};

// The order is x, y, width, height. Indexing a const json array is unchecked, so the rect must
// hold four numbers.
Box boxOf(const nlohmann::json& rect) {
    return {rect[0].get<float>(), rect[1].get<float>(), rect[2].get<float>(), rect[3].get<float>()};
}

// Phones both ways up, tablets, laptops and a 4K screen.
const std::vector<glm::ivec2> kWindows = {
    {360, 640},  {390, 844},  {412, 915},  {640, 360},   {720, 1280},  {768, 1024},  {800, 600},
    {1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1440}, {1080, 2400}, {3840, 2160}};

TEST(GameLayoutArithmetic, ControlsKeepTheirSizesAndLeaveThePlanetRoomAtEveryShapeAndScale) {
    for (const glm::ivec2 window : kWindows) {
        for (const float uiScale : {0.5f, 1.0f, 1.5f, 2.5f}) {
            SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y) + " ui " +
                         std::to_string(uiScale));
            // The boxes come back in canvas units, and multiplying by l.scale turns them into
            // window pixels: 40 units at a scale of 1.2 are just the 48 px a button needs.
            const GameLayout l = GameLayout::compute(glm::vec2(window), uiScale, 10);
            const float px = l.scale;
            // The row (with More when some are behind it) and the tools; More's menu apart.
            std::vector<LayoutBox> buttons, menu;
            for (size_t i = 0; i < l.top.size(); ++i) {
                // An empty behindMore means that no control is hidden; otherwise it runs parallel
                // to top, so the emptiness test must come before the index.
                const bool behind = !l.behindMore.empty() && l.behindMore[i];
                (behind ? menu : buttons).push_back(l.top[i]);
                if (!behind) {
                    // Controls in the row share one exact y, so a control that moved to a second
                    // row shows up as a different value.
                    EXPECT_EQ(l.top[i].pos.y, 8.0f) << "top control " << i << " wrapped";
                }
            }
            // The More button only takes part when something is behind it; without a menu its box
            // is not checked.
            if (!menu.empty()) buttons.push_back(l.more);
            // Must be worked out while buttons holds just the row. Once the menu and tools are
            // appended below, the maximum would be the bottom of the tool bar.
            float rowBottom = 0.0f;
            for (const LayoutBox& b : buttons) rowBottom = std::max(rowBottom, b.bottom());
            // The open menu has to fit between the row and the tool bar. Its right edge is checked
            // further down, with all the other buttons.
            for (const LayoutBox& b : menu) {
                EXPECT_GE(std::min(b.size.x, b.size.y) * px, 48.0f);
                EXPECT_GE(b.pos.y, rowBottom) << "menu over the row";
                EXPECT_LE(b.bottom(), l.toolBar.pos.y) << "menu over the tool bar";
                EXPECT_GE(b.pos.x, 0.0f);
            }
            buttons.insert(buttons.end(), menu.begin(), menu.end());
            buttons.insert(buttons.end(), l.tools.begin(), l.tools.end());
            for (size_t i = 0; i < buttons.size(); ++i) {
                const LayoutBox& b = buttons[i];
                EXPECT_GE(std::min(b.size.x, b.size.y) * px, 48.0f) << "button " << i;
                // The 0.01 units of slack absorb float rounding from dividing pixels by the scale.
                EXPECT_TRUE(b.pos.x >= 0 && b.pos.y >= 0 && b.right() <= l.canvas.x + 0.01f &&
                            b.bottom() <= l.canvas.y + 0.01f)
                    << "button " << i << " off the screen";
                // Comparing only with earlier buttons visits each pair once and never a button
                // with itself.
                for (size_t j = 0; j < i; ++j) {
                    const LayoutBox& o = buttons[j];
                    EXPECT_FALSE(b.pos.x < o.right() && o.pos.x < b.right() &&
                                 b.pos.y < o.bottom() && o.pos.y < b.bottom())
                        << "buttons " << j << " and " << i << " overlap";
                }
            }
            // The planet's space is clear of both rows of controls and not a sliver.
            EXPECT_GE(l.free.pos.y, rowBottom);
            EXPECT_LE(l.free.bottom(), l.toolBar.pos.y);
            // The shorter side of the free space is held against the shorter side of the window:
            // at 360x640 it must be at least 0.35 * 360 = 126 px.
            EXPECT_GE(std::min(l.free.size.x, l.free.size.y) * px,
                      0.35f * static_cast<float>(std::min(window.x, window.y)));
            // The board fits the width with readable text.
            EXPECT_LE(l.board.pos.x + GameLayout::kBoardWidth * l.boardScale, l.canvas.x + 0.01f);
            // The board has a scale of its own on top of the canvas scale, so both factors are
            // needed to get pixels.
            EXPECT_GE(GameLayout::kBoardFont * l.boardScale * px, 13.0f);
        }
    }
}

TEST(GameLayoutArithmetic, TheToolBarWrapsOnlyOnNarrowTallScreens) {
    struct Case {
        glm::ivec2 window;
        int rows;
    };
    // 640x360 keeps one row while the wider 720x1280 takes two, so a plain limit on pixel width
    // cannot meet these cases; the shape of the window matters.
    const Case cases[] = {{{1280, 720}, 1}, {{1920, 1080}, 1}, {{640, 360}, 1},
                          {{720, 1280}, 2}, {{390, 844}, 2},   {{360, 640}, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameLayout::compute(glm::vec2(c.window), 1.0f, 10).toolRows, c.rows)
            << c.window.x << "x" << c.window.y;
    }
}

// The real game UI at every window size, read back through the state dump.
class GameLayoutScene : public test::GameSceneFixture {
protected:
    // Sets the size for both the screen and the input, so that layout and pointer positions agree,
    // then steps once before dumping. Each call therefore also advances the game by a frame, which
    // lets a press made just before it take effect.
    nlohmann::json uiAt(glm::ivec2 window) {
        Screen::setSize(window.x, window.y);
        input.setScreenSize(window.x, window.y);
        t.step();
        return nlohmann::json::parse(dumpGameState(t.scene()))["ui"];
    }
};

TEST_F(GameLayoutScene, EveryButtonIsOnScreenAloneAndLargeEnoughAndThePlanetClearOfThem) {
    Camera* camera = Camera::main(t.scene());
    ASSERT_NE(camera, nullptr);
    for (const glm::ivec2 window : kWindows) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        const nlohmann::json ui = uiAt(window);
        // Stops here if the dump still describes another window, as the measurements below would
        // then be compared with the wrong size.
        ASSERT_EQ(ui["window"], nlohmann::json::array({window.x, window.y}));
        std::vector<std::pair<std::string, Box>> buttons;
        // Both bounds start at the window's edges, so that the first button found on either side
        // replaces them.
        float topBottom = 0.0f;
        float toolTop = static_cast<float>(window.y);
        int tools = 0;
        for (const auto& item : ui["items"]) {
            const Box b = boxOf(item["rect"]);
            const std::string name = item["name"];
            // Labels need only be readable; they are left out of the size and overlap checks,
            // which concern things to press.
            if (item["kind"] == "label") {
                EXPECT_GE(item["fontPx"].get<float>(), 13.0f) << name;
                continue;
            }
            EXPECT_GE(std::min(b.w, b.h), 48.0f) << name;
            EXPECT_TRUE(b.inside(static_cast<float>(window.x), static_cast<float>(window.y)))
                << name << " is off the screen";
            EXPECT_GE(item["fontPx"].get<float>(), 13.0f) << name;
            for (const auto& [other, o] : buttons) {
                EXPECT_FALSE(b.overlaps(o)) << name << " overlaps " << other;
            }
            buttons.emplace_back(name, b);
            // Buttons are sorted by the half of the window their top edge lies in, so any button
            // in the lower half counts as a tool and the count of ten below also catches a stray
            // one.
            if (b.y < static_cast<float>(window.y) * 0.5f) {
                topBottom = std::max(topBottom, b.y + b.h);
            } else {
                toolTop = std::min(toolTop, b.y);
                ++tools;
            }
        }
        EXPECT_EQ(tools, 10) << "every tool is on the screen";
        // The planet's outline (its silhouette at the rest distance) between the control rows
        // and inside the width.
        const glm::vec3 centre = camera->worldToScreenPoint(glm::vec3(0.0f));
        // Seen from 4.5 away, a sphere of radius 2 looks larger than its radius: the tangent rays
        // cross the plane through its centre at 2 * 4.5 / sqrt(4.5 * 4.5 - 2 * 2), about 2.23, and
        // the factor here gives 2.22. The camera's rotation turns the offset to point straight up
        // on the screen, so the difference in y alone is the radius.
        const glm::vec3 edge = camera->worldToScreenPoint(
            camera->transform().rotation() * glm::vec3(0.0f, 2.0f, 0.0f) * (4.5f / 4.05f));
        const float radius = std::abs(edge.y - centre.y);
        const float h = static_cast<float>(window.y);
        // The outline's diameter must exceed 30% of the shorter side, so at 360x640 the radius
        // must be over 54 px.
        EXPECT_GT(radius, 0.3f * static_cast<float>(std::min(window.x, window.y)) * 0.5f);
        // Subtracting from h turns bottom-up screen points into the boxes' top-down y. With h =
        // 720, a centre at 380 and a radius of 200, the outline's top is at 140. One pixel of
        // slack is allowed.
        EXPECT_GE(h - (centre.y + radius), topBottom - 1.0f) << "under the top controls";
        EXPECT_LE(h - (centre.y - radius), toolTop + 1.0f) << "under the tool bar";
        EXPECT_GE(centre.x - radius, -1.0f);
        EXPECT_LE(centre.x + radius, static_cast<float>(window.x) + 1.0f);
    }
}

// The frame after a load or a resize shows the settled layout, not one whose children were
// placed before their anchored parents moved.
TEST_F(GameLayoutScene, TheFirstLayoutAfterAResizeIsAlreadySettled) {
    // Turns each drawn item into a line of name and corners, so the comparison covers the drawing
    // order too and a failure names the item that moved.
    const auto rects = [](const std::vector<UiDrawItem>& items) {
        std::vector<std::string> out;
        for (const UiDrawItem& item : items) {
            out.push_back(item.object->name() + " " + std::to_string(item.rect.min.x) + "," +
                          std::to_string(item.rect.min.y) + " " + std::to_string(item.rect.max.x) +
                          "," + std::to_string(item.rect.max.y));
        }
        return out;
    };
    for (const glm::ivec2 window : kWindows) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        Screen::setSize(window.x, window.y);
        // No frame is stepped between the resize and this call; a step could settle the layout
        // first and hide the very error looked for. The second call then has to reproduce the
        // first exactly.
        const std::vector<std::string> first = rects(Ui::layout(t.scene()));
        EXPECT_EQ(first, rects(Ui::layout(t.scene())));
    }
}

TEST_F(GameLayoutScene, SceneModeKeepsThePlanetFramedAndLightsItsButton) {
    Camera* camera = Camera::main(t.scene());
    ASSERT_NE(camera, nullptr);
    // Passing true also finds inactive objects. The result is used unchecked, so the name must
    // belong to an object with an Image.
    auto colourOf = [&](const char* name) {
        return t.scene().find(name, true)->getComponent<Image>()->color;
    };
    for (const glm::ivec2 window : {glm::ivec2(1280, 720), glm::ivec2(390, 844)}) {
        SCOPED_TRACE(std::to_string(window.x) + "x" + std::to_string(window.y));
        // Each press toggles the mode, so the order matters: the first pass turns it on, the
        // second off, and the next window starts with it off again.
        for (const bool on : {true, false}) {
            uiAt(window);
            ASSERT_TRUE(Ui::pressButton(t.scene(), "Scene Mode"));
            t.simulate(1.5f);  // the camera glides to its new place
            // Taken before More is opened, so the bounds computed from it below see the closed
            // menu; open menu buttons could push topBottom down.
            const nlohmann::json ui = uiAt(window);
            EXPECT_EQ(ui["sceneMode"], on);
            // Behind More the button shows its state once the menu opens.
            const bool more = t.scene().find("More") != nullptr;
            if (more) {
                ASSERT_TRUE(Ui::pressButton(t.scene(), "More"));
                t.step();
            }
            // Borders serves as the unlit reference: the two colours must differ while the mode is
            // on and match while it is off.
            EXPECT_EQ(colourOf("Scene Mode") != colourOf("Borders"), on);
            if (more) {
                // Closes the menu again, so that the next pass starts from the same state.
                ASSERT_TRUE(Ui::pressButton(t.scene(), "More"));
                t.step();
            }
            float topBottom = 0.0f;
            float toolTop = static_cast<float>(window.y);
            for (const auto& item : ui["items"]) {
                if (item["kind"] != "button") continue;
                const Box b = boxOf(item["rect"]);
                if (b.y < static_cast<float>(window.y) * 0.5f) {
                    topBottom = std::max(topBottom, b.y + b.h);
                } else {
                    toolTop = std::min(toolTop, b.y);
                }
            }
            // The planet's centre in the middle of the space between the controls.
            const glm::vec3 c = camera->worldToScreenPoint(glm::vec3(0.0f));
            const float y = static_cast<float>(window.y) - c.y;
            // The tolerance follows the window: 6% of the height is about 43 px at 720, and the 5%
            // of the width below is 64 px at 1280.
            EXPECT_NEAR(y, (topBottom + toolTop) * 0.5f, 0.06f * static_cast<float>(window.y));
            EXPECT_NEAR(c.x, static_cast<float>(window.x) * 0.5f, 0.05f * window.x);
        }
    }
}

// On a phone the top controls take one row; the rest open from More, and a press by name (as a
// replay clicks) still reaches one of them, closing the menu behind it. A wide window has no More.
TEST_F(GameLayoutScene, APhoneKeepsOneRowOfTopControlsAndTheRestBehindMore) {
    uiAt({1280, 720});
    EXPECT_EQ(t.scene().find("More"), nullptr);
    const nlohmann::json ui = uiAt({390, 844});
    // Collects the distinct top edges, so one row leaves exactly one value however many buttons it
    // has. The limit of 200 px keeps the tool bar at the bottom out of it.
    std::set<float> rows;
    for (const auto& item : ui["items"]) {
        const Box b = boxOf(item["rect"]);
        if (item["kind"] == "button" && b.y < 200.0f) rows.insert(b.y);
    }
    EXPECT_EQ(rows.size(), 1u) << "top controls in more than one row";
    ASSERT_NE(t.scene().find("More"), nullptr);
    EXPECT_EQ(t.scene().find("Roadmap"), nullptr) << "Roadmap is expected behind More here";

    // The press finds the button by name although the plain find above, which skips inactive
    // objects, does not.
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Roadmap"));
    t.step();
    EXPECT_TRUE(t.scene().find("RoadmapPanel") != nullptr) << "Roadmap by name did not open it";
    EXPECT_EQ(t.scene().find("Roadmap"), nullptr) << "the menu stayed open";
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Close"));
    t.step();

    ASSERT_TRUE(Ui::pressButton(t.scene(), "More"));
    const nlohmann::json open = uiAt({390, 844});
    // Counting the three names keeps the loop from passing when the menu did not open and there
    // was nothing to measure.
    int inMenu = 0;
    for (const auto& item : open["items"]) {
        const std::string name = item["name"];
        if (name != "Roadmap" && name != "Lab" && name != "Borders") continue;
        ++inMenu;
        const Box b = boxOf(item["rect"]);
        EXPECT_TRUE(b.inside(390.0f, 844.0f)) << name;
        EXPECT_GE(std::min(b.w, b.h), 48.0f) << name;
    }
    EXPECT_EQ(inMenu, 3);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "More"));
    t.step();
    EXPECT_EQ(t.scene().find("Lab"), nullptr) << "More did not close its menu";
}

TEST_F(GameLayoutScene, TheOpenLabListStaysOnScreenWithFullSizedButtons) {
    // The smallest phone in the table and a wide desktop window.
    for (const glm::ivec2 window : {glm::ivec2(360, 640), glm::ivec2(1920, 1080)}) {
        uiAt(window);
        ASSERT_TRUE(Ui::pressButton(t.scene(), "Lab"));
        const nlohmann::json ui = uiAt(window);
        int lab = 0;
        for (const auto& item : ui["items"]) {
            const std::string name = item["name"];
            // rfind with position 0 tests for a prefix. The space after "Lab" leaves out the
            // button that opens the list.
            if (item["kind"] != "button" || name.rfind("Lab ", 0) != 0) continue;
            ++lab;
            const Box b = boxOf(item["rect"]);
            EXPECT_GE(std::min(b.w, b.h), 48.0f) << name;
            EXPECT_TRUE(b.inside(static_cast<float>(window.x), static_cast<float>(window.y)))
                << name;
            EXPECT_GE(item["fontPx"].get<float>(), 13.0f) << name;
        }
        EXPECT_EQ(lab, 4);
        // Closes the list before the next window; otherwise the next press would fold it instead
        // of opening it.
        ASSERT_TRUE(Ui::pressButton(t.scene(), "Lab"));
    }
}

// On a phone-shaped screen the badges wait for a key (a touch screen has no keyboard to show
// them for), and every tool's name takes one line inside its button.
TEST_F(GameLayoutScene, APhoneShowsNoKeyBadgesBeforeAKeyAndToolNamesOnOneLine) {
    // Counts in the object tree, not in the dump: a tool adds one when it has a Key child that is
    // active along with its parents.
    auto badges = [&] {
        uiAt({390, 844});
        int shown = 0;
        for (Transform* tool : t.scene().find("ToolBar")->transform().children()) {
            const Transform* key = tool->find("Key");
            shown += key && key->gameObject().activeInHierarchy();
        }
        return shown;
    };
    EXPECT_EQ(badges(), 0);
    for (Transform* tool : t.scene().find("ToolBar")->transform().children()) {
        const Transform* name = tool->find("Name");
        ASSERT_NE(name, nullptr);
        const auto* text = name->gameObject().getComponent<Text>();
        const UiRect box = Ui::screenRect(tool->gameObject());
        // The button's width in pixels over its width in canvas units gives the scale: 60 units
        // shown 72 px wide make 1.2, so a font of 12 is drawn at 14.4 px.
        const float px = text->fontSize *
                         (box.width() / tool->gameObject().getComponent<RectTransform>()->size().x);
        EXPECT_GE(px, 13.0f) << text->text;
        // Lays the name out again with the label's own size, box and wrapping to learn how many
        // lines it takes.
        const Font::Layout lines = Font::defaultFont()->layout(
            text->text, px, Ui::screenRect(name->gameObject()), text->alignment, text->wrap);
        EXPECT_EQ(lines.lineWidths.size(), 1u) << text->text;
        // One line alone is not enough, since text that does not wrap could still run out past the
        // button.
        EXPECT_LE(lines.lineWidths.front(), box.width()) << text->text;
    }
    // A single key press brings out the badges of all ten tools, not just that of the key pressed.
    frameWith([](InputState& in) { in.keyDown(Key::Num3); });
    EXPECT_EQ(badges(), 10);
}

TEST_F(GameLayoutScene, KeyBadgesShowForTheMouseAndHideAfterATouch) {
    auto badges = [&] {
        int shown = 0;
        const nlohmann::json ui = uiAt({1280, 720});
        for (const auto& item : ui["items"]) {
            const std::string text = item["text"];
            // A badge is recognised in the dump by its text, a label of exactly one digit, so only
            // badges that are listed as shown are counted.
            if (item["kind"] == "label" && text.size() == 1 && std::isdigit(text[0])) ++shown;
        }
        return shown;
    };
    EXPECT_EQ(badges(), 10);
    // The touch lands in the middle of the 1280x720 window, away from the tool bar, and begins and
    // ends in separate frames.
    frameWith([](InputState& in) { in.touchBegin(1, 640, 360); });
    frameWith([](InputState& in) { in.touchEnd(1, 640, 360); });
    EXPECT_EQ(badges(), 0);
    // Moving the mouse is enough to bring the badges back; no click or key is needed.
    frameWith([](InputState& in) { in.mouseMove(300, 300); });
    EXPECT_EQ(badges(), 10);
}

}  // namespace
}  // namespace orbiclast
