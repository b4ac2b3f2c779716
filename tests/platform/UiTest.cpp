/*
 * Lays out UI boxes, feeds hand-made pointer states through them and checks rectangles, clicks,
 * tints, batching and layout reuse, all without drawing. The fixture's canvas has a reference
 * resolution equal to the 1280 x 720 screen, so one canvas unit is one pixel until a test resizes
 * the screen; y grows upwards from the bottom left. Ui::layout turns anchors, pivots and scales
 * into screen rectangles and applies button tints, while pointer handling and hit tests reuse the
 * same kept layout as long as nothing it reads has changed. Screen size and pointer state outlive
 * a scene, so the fixture resets both before and after each test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

// The default tolerance of a thousandth of a pixel only absorbs float rounding.
void expectRect(const UiRect& r, glm::vec2 min, glm::vec2 max, float tol = 1e-3f) {
    EXPECT_NEAR(r.min.x, min.x, tol);
    EXPECT_NEAR(r.min.y, min.y, tol);
    EXPECT_NEAR(r.max.x, max.x, tol);
    EXPECT_NEAR(r.max.y, max.y, tol);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(1280, 720);
        // A press still held from an earlier test would otherwise decide who owns the first press
        // of this one.
        Ui::resetPointer();
        canvasObject = scene.createObject("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        // Same as the screen size, which makes the scale factor 1 and lets tests write positions
        // in pixels.
        canvas->referenceResolution = {1280, 720};
    }
    void TearDown() override {
        Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        Ui::resetPointer();
    }

    // A box of `size` at `anchor` with its pivot there, offset by `position`.
    GameObject* box(const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                    GameObject* parent = nullptr) {
        // Without a parent the box goes straight under the canvas.
        GameObject* o = scene.createObject(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        // With both anchors on one point the parent's size adds nothing, so sizeDelta is the whole
        // size.
        rt->sizeDelta = size;
        rt->setAnchoredPosition(position);
        return o;
    }
    Button* button(const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                   int* clicks, GameObject* parent = nullptr) {
        GameObject* o = box(name, anchor, position, size, parent);
        // The Image gives the button an area that takes presses and a graphic to tint.
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        // The listener keeps the raw pointer, so the counter must live for as long as the button
        // can be clicked.
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
    // The frame of a press has both down and held set, later frames of it only held, and the
    // release frame only up.
    static UiPointer at(glm::vec2 p, bool down, bool held, bool up) {
        return UiPointer{p, down, held, up};
    }

    Scene scene;
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(UiTest, CanvasScalesTheReferenceResolutionToTheScreen) {
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    Screen::setSize(2560, 1440);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    // Half-way between width and height ratios, in log space.
    Screen::setSize(1280, 1440);
    // Width ratio 1280/1280 = 1 and height ratio 1440/720 = 2; the middle in log space is the
    // square root of 1 * 2, about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-5f);
    // At 1 only the height ratio counts, which is 2 here.
    canvas->matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(UiTest, AnchoredBoxesKeepTheirCornerWhenTheScreenResizes) {
    GameObject* topRight = box("corner", {1, 1}, {-10, -10}, {100, 50});
    GameObject* middle = box("middle", {0.5f, 0.5f}, {0, 0}, {200, 100});
    Ui::layout(scene);
    // The top right corner sits 10 in from the screen's: 1280 - 10 = 1270 and 720 - 10 = 710, less
    // the size 100 x 50.
    expectRect(Ui::screenRect(*topRight), {1170, 660}, {1270, 710});
    expectRect(Ui::screenRect(*middle), {540, 310}, {740, 410});

    Screen::setSize(2560, 1440);  // scale 2
    Ui::layout(scene);
    // Offset and size both double: 2560 - 20 = 2540 and 1440 - 20 = 1420, less 200 x 100.
    expectRect(Ui::screenRect(*topRight), {2340, 1320}, {2540, 1420});
    expectRect(Ui::screenRect(*middle), {1080, 620}, {1480, 820});
}

TEST_F(UiTest, LocalPositionWritesAreReadBackAsAnchoredPosition) {
    GameObject* parent = box("board", {0, 1}, {0, 0}, {400, 400});
    parent->getComponent<RectTransform>()->pivot = {0, 1};
    GameObject* row = box("row", {0.5f, 0.5f}, {0, 0}, {300, 40}, parent);
    // The casualty board places rows by local position relative to the parent's pivot.
    row->transform().setLocalPosition({100, -50, 0});
    Ui::layout(scene);
    const UiRect r = Ui::screenRect(*row);
    // The board's pivot is the screen's top left, (0, 720), so the row's centre lies at (100,
    // 670), with half its size, 150 x 20, on each side.
    expectRect(r, {100 - 150, 720 - 50 - 20}, {100 + 150, 720 - 50 + 20});
    EXPECT_EQ(row->transform().localPosition(), glm::vec3(100, -50, 0));
    // An anchored position counts from the anchor, the board's centre, which is 200 to the right
    // of its pivot; hence 100 - 200 = -100.
    EXPECT_NEAR(row->getComponent<RectTransform>()->anchoredPosition().x, 100 - 200, 1e-4f);
}

TEST_F(UiTest, SizeWithStretchedAnchorsAndPlainContainers) {
    GameObject* panel = box("panel", {0, 0}, {0, 0}, {0, 0});
    // Replaces the point anchors set by box, so the panel fills its parent with a margin of 20.
    panel->getComponent<RectTransform>()->stretch(20);
    // Has no RectTransform: it must hand its parent's box on unchanged, or the bar below would be
    // anchored to the wrong area.
    GameObject* plain = scene.createObject("group", &panel->transform());
    GameObject* bar = box("bar", {0, 0.5f}, {0, 0}, {0, 30}, plain);
    bar->getComponent<RectTransform>()->setSize({350, 30});
    Ui::layout(scene);
    expectRect(Ui::screenRect(*panel), {20, 20}, {1260, 700});
    expectRect(Ui::screenRect(*plain), {20, 20}, {1260, 700});
    EXPECT_EQ(bar->getComponent<RectTransform>()->size(), glm::vec2(350, 30));
    // The left edge is the panel's, 20, and the middle height is (20 + 700) / 2 = 360, with 15 on
    // each side.
    expectRect(Ui::screenRect(*bar), {20, 345}, {370, 375});
}

TEST_F(UiTest, ScaleOfATransformScalesItsBoxAndChildren) {
    GameObject* parent = box("scaled", {0.5f, 0.5f}, {0, 0}, {100, 100});
    parent->transform().setLocalScale({2, 2, 1});
    GameObject* child = box("child", {0.5f, 0.5f}, {10, 0}, {10, 10}, parent);
    Ui::layout(scene);
    expectRect(Ui::screenRect(*parent), {540, 260}, {740, 460});
    // The parent's scale doubles the child's offset as well as its size: the centre is 640 + 2 *
    // 10 = 660 and the side is 20.
    expectRect(Ui::screenRect(*child), {650, 350}, {670, 370});
}

TEST_F(UiTest, ReleaseOverThePressedButtonClicksOnce) {
    int clicks = 0;
    button("Rocket", {0.5f, 0.5f}, {0, 0}, {100, 100}, &clicks);
    const glm::vec2 inside(640, 360), outside(100, 100);

    // A true result means the press belongs to the UI and the game should leave it alone.
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, true, true, false)));
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, false, true, false)));
    // Holding does not click; only the release does.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, false, false, true)));
    EXPECT_EQ(clicks, 1);
    // Merely hovering over a button, with nothing pressed, does not take the pointer from the
    // game.
    EXPECT_FALSE(Ui::handlePointer(scene, at(inside, false, false, false)));

    // Pressed on the button, released elsewhere: the press stays the UI's, nothing clicks.
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, true, true, false)));
    EXPECT_TRUE(Ui::handlePointer(scene, at(outside, false, false, true)));
    EXPECT_EQ(clicks, 1);

    // Pressed outside and released over the button: the game's press, no click.
    EXPECT_FALSE(Ui::handlePointer(scene, at(outside, true, true, false)));
    EXPECT_FALSE(Ui::handlePointer(scene, at(inside, false, false, true)));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, PanelsBlockPressesAndTheTopmostElementWins) {
    int under = 0, over = 0;
    button("Under", {0.5f, 0.5f}, {0, 0}, {200, 200}, &under);
    button("Over", {0.5f, 0.5f}, {50, 0}, {100, 100}, &over);  // later sibling: on top
    GameObject* panel = box("Panel", {0, 0}, {0, 0}, {300, 300});
    panel->addComponent<Image>();

    // Under spans x 540 to 740 and Over 640 to 740, so 660 lies on both and 560 only on Under.
    EXPECT_EQ(Ui::buttonAt(scene, {660, 360})->gameObject().name(), "Over");
    EXPECT_EQ(Ui::buttonAt(scene, {560, 360})->gameObject().name(), "Under");

    Ui::handlePointer(scene, at({660, 360}, true, true, false));
    Ui::handlePointer(scene, at({660, 360}, false, false, true));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    // A plain panel consumes the press though no button handles it.
    EXPECT_TRUE(Ui::handlePointer(scene, at({100, 100}, true, true, false)));
    EXPECT_TRUE(Ui::handlePointer(scene, at({100, 100}, false, false, true)));
    // This point is to the right of the panel, which ends at 300, and below both buttons, so the
    // press goes to the game.
    EXPECT_FALSE(Ui::handlePointer(scene, at({1000, 100}, true, true, false)));

    // Hidden elements take nothing.
    panel->setActive(false);
    EXPECT_FALSE(Ui::isPointerOverUi(scene, {100, 100}));
}

TEST_F(UiTest, PressOnAChildElementReachesTheButtonAboveIt) {
    int clicks = 0;
    Button* b = button("Next", {0.5f, 0.5f}, {0, 0}, {100, 40}, &clicks);
    // A label wider than its button: a press on its overhang still belongs to the button.
    GameObject* label = box("Label", {0.5f, 0.5f}, {0, 0}, {300, 40}, &b->gameObject());
    auto* text = label->addComponent<Text>();
    text->text = "Next planet";
    text->raycastTarget = true;
    // The button spans x 590 to 690 and its label 490 to 790, so 760 hits the label alone and the
    // press has to climb to the parent.
    Ui::handlePointer(scene, at({760, 360}, true, true, false));
    Ui::handlePointer(scene, at({760, 360}, false, false, true));
    EXPECT_EQ(clicks, 1);

    text->raycastTarget = false;  // labels do not take presses by default
    EXPECT_FALSE(Ui::handlePointer(scene, at({760, 360}, true, true, false)));
}

TEST_F(UiTest, ButtonStatesTintTheTargetGraphic) {
    int clicks = 0;
    Button* b = button("Tinted", {0.5f, 0.5f}, {0, 0}, {100, 100}, &clicks);
    Image* image = b->gameObject().getComponent<Image>();
    Ui::handlePointer(scene, at({640, 360}, false, false, false));
    // Tints are written by the layout call, not by handlePointer, so one has to run before each
    // colour check.
    Ui::layout(scene);
    EXPECT_EQ(b->state(), Button::State::Highlighted);
    EXPECT_EQ(image->tint, b->colors.highlighted);
    Ui::handlePointer(scene, at({640, 360}, true, true, false));
    Ui::layout(scene);
    EXPECT_EQ(image->tint, b->colors.pressed);
    // The pointer still holds the button down here, and the disabled colour must win over the
    // pressed one.
    b->interactable = false;
    Ui::layout(scene);
    EXPECT_EQ(image->tint, b->colors.disabled);
}

TEST_F(UiTest, ButtonsAreFoundByNameOrLabelAndPressedLikeAPlayer) {
    int rocket = 0, quality = 0;
    button("Rocket", {0, 0}, {0, 0}, {10, 10}, &rocket);
    Button* q = button("QualityButton", {0, 0}, {20, 0}, {10, 10}, &quality);
    GameObject* label = scene.createObject("Text", &q->gameObject().transform());
    label->addComponent<Text>()->text = "Quality: LOW";

    // Matches the object's own name; the next call matches the text of a label below the button.
    EXPECT_TRUE(Ui::pressButton(scene, "Rocket"));
    EXPECT_TRUE(Ui::pressButton(scene, "Quality: LOW"));
    EXPECT_EQ(rocket, 1);
    EXPECT_EQ(quality, 1);
    EXPECT_FALSE(Ui::pressButton(scene, "Nothing"));

    q->interactable = false;
    // pressButton refuses a button that is not interactable. Once its object is inactive it is not
    // found at all, and neither is the label below it.
    EXPECT_FALSE(Ui::pressButton(scene, "QualityButton"));
    q->gameObject().setActive(false);
    EXPECT_EQ(Ui::findButton(scene, "QualityButton"), nullptr);
    EXPECT_EQ(Ui::findText(scene, "Quality: LOW"), nullptr);
}

TEST_F(UiTest, AFailingListenerDoesNotStopTheOthers) {
    int clicks = 0;
    Button* b = button("Faulty", {0.5f, 0.5f}, {0, 0}, {10, 10}, &clicks);
    // Drops the counting listener that the helper added, so the throwing one comes first and the
    // count shows only whether the next one still ran.
    b->onClick.removeAllListeners();
    b->onClick.addListener([] { throw std::runtime_error("boom"); });
    const int id = b->onClick.addListener([&clicks] { ++clicks; });
    Log::clearLines();
    EXPECT_TRUE(b->click());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Log::contains("boom"));
    b->onClick.removeListener(id);
    // Only the throwing listener is left, so the count must stay at 1.
    b->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CanvasesStackBySortingOrder) {
    int low = 0, high = 0;
    // Keeps its default reference resolution; a box centred on the canvas covers the screen's
    // centre at whatever scale that gives.
    GameObject* second = scene.createObject("Canvas 2");
    auto* top = second->addComponent<Canvas>();
    top->sortingOrder = 5;
    button("High", {0.5f, 0.5f}, {0, 0}, {100, 100}, &high, second);
    button("Low", {0.5f, 0.5f}, {0, 0}, {100, 100}, &low);
    EXPECT_EQ(Ui::buttonAt(scene, {640, 360})->gameObject().name(), "High");
    // Below the first canvas although it was created after it: the sorting order decides before
    // the order of creation.
    top->sortingOrder = -1;
    EXPECT_EQ(Ui::buttonAt(scene, {640, 360})->gameObject().name(), "Low");
}

// The UI's quads regrouped into fewer batches must draw the same picture: every pair of quads
// that share pixels keeps its order, each quad keeps its texture, none is lost or doubled.
TEST(UiMeshGrouping, KeepsTheOrderOfWhatOverlapsAndJoinsTheRest) {
    // The checks compare textures by pointer only, so a null pointer can serve as a third kind and
    // the contents of the other two do not matter.
    const std::shared_ptr<Texture> white;
    const auto font = std::make_shared<Texture2D>(4, 4);
    const auto icon = std::make_shared<Texture2D>(4, 4);
    // Each quad's colour tells it apart.
    auto add = [](UiMesh& m, float x, float y, float w, float h,
                  const std::shared_ptr<Texture>& t) {
        // Six vertices make a quad, so the first gets tag 0 / 6 + 1 = 1. The tag travels in the
        // red channel and is read back after grouping; floats hold such small whole numbers
        // exactly.
        const float tag = static_cast<float>(m.vertices.size() / 6 + 1);
        m.addQuad(UiRect{{x, y}, {x + w, y + h}}, UiRect{{0, 0}, {1, 1}}, {tag, 0, 0, 1}, t);
    };
    struct Case {
        const char* what;
        std::function<void(UiMesh&)> build;
        int batches;  // after grouping; -1: only the picture is checked
    };
    const std::vector<Case> cases = {
        {"a row of buttons: face, icon, label and key badge each",
         [&](UiMesh& m) {
             for (int i = 0; i < 6; ++i) {
                 const float x = 110.0f * static_cast<float>(i);
                 add(m, x, 0, 100, 80, white);
                 add(m, x + 30, 30, 40, 40, icon);
                 add(m, x + 10, 5, 80, 20, font);
                 // The badge meets its face but neither the icon, which ends at x + 70, nor the
                 // label, which ends at y 25. It can therefore join the batch of faces, and its
                 // digit the batch of labels.
                 add(m, x + 80, 60, 20, 20, white);
                 add(m, x + 84, 62, 12, 16, font);
             }
         },
         3},  // faces and badges; icons; labels and badge digits
        {"a panel over a label, and a label on the panel",
         [&](UiMesh& m) {
             add(m, 0, 0, 100, 40, white);
             add(m, 10, 10, 80, 20, font);
             // Starts at x 50 and so covers part of the label, which ends at 90: it may not join
             // the first panel's batch, and nothing can be merged.
             add(m, 50, 0, 200, 100, white);
             add(m, 60, 20, 100, 20, font);
         },
         4},
        {"quads that only touch share no pixel",
         [&](UiMesh& m) {
             add(m, 0, 0, 50, 50, white);
             add(m, 10, 10, 30, 30, font);
             // Begins at x 50, exactly where the first quad ends, and clear of the font quad,
             // which ends at 40; it can join the first batch.
             add(m, 50, 0, 50, 50, white);
         },
         2},
        {"nothing", [](UiMesh&) {}, 0},
        {"a crowd of overlapping quads",
         [&](UiMesh& m) {
             // The seed is fixed, but the distributions' results and the order in which the
             // arguments below draw from it are left to the implementation. The quads can differ
             // between toolchains, so no batch count is expected.
             std::mt19937 random(7);
             std::uniform_real_distribution<float> at(0.0f, 600.0f), size(1.0f, 120.0f);
             const std::shared_ptr<Texture> kinds[] = {white, font, icon};
             for (int i = 0; i < 400; ++i) {
                 add(m, at(random), at(random), size(random), size(random), kinds[i % 3]);
             }
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiMesh mesh;
        c.build(mesh);
        const UiMesh grouped = mesh.grouped();
        if (c.batches >= 0) {
            EXPECT_EQ(static_cast<int>(grouped.batches.size()), c.batches);
        }
        EXPECT_LE(grouped.batches.size(), mesh.batches.size());
        ASSERT_EQ(grouped.vertices.size(), mesh.vertices.size());

        // Where each quad went, and with which texture.
        const size_t quads = mesh.vertices.size() / 6;
        // Indexed by tag, which starts at 1, so entry 0 stays unused.
        std::vector<size_t> place(quads + 1, 0);
        std::vector<int> seen(quads + 1, 0);
        for (const UiBatch& b : grouped.batches) {
            // A batch's first and count are in vertices, so a step of 6 goes from quad to quad.
            for (uint32_t v = b.first; v < b.first + b.count; v += 6) {
                const size_t tag = static_cast<size_t>(grouped.vertices[v].color.x);
                // Asserted rather than expected, because the tag is used as an index right below.
                ASSERT_GE(tag, 1u);
                ASSERT_LE(tag, quads);
                ++seen[tag];
                place[tag] = v / 6;
                for (const UiBatch& o : mesh.batches) {
                    // Finds the source batch that held this quad: tag 3 began at vertex (3 - 1) *
                    // 6 = 12, and the batch whose range contains 12 names its original texture.
                    if ((tag - 1) * 6 >= o.first && (tag - 1) * 6 < o.first + o.count) {
                        EXPECT_EQ(o.texture, b.texture) << "quad " << tag;
                    }
                }
                for (uint32_t k = 0; k < 6; ++k) {
                    EXPECT_EQ(grouped.vertices[v + k].position,
                              mesh.vertices[(tag - 1) * 6 + k].position);
                }
            }
        }
        for (size_t t = 1; t <= quads; ++t) EXPECT_EQ(seen[t], 1) << "quad " << t;
        for (size_t a = 1; a <= quads; ++a) {
            // Vertices 0 and 2 of a quad are opposite corners, taken here as its minimum and
            // maximum; another vertex order in addQuad would break this test.
            const glm::vec2 aMin = mesh.vertices[(a - 1) * 6].position;
            const glm::vec2 aMax = mesh.vertices[(a - 1) * 6 + 2].position;
            for (size_t b = a + 1; b <= quads; ++b) {
                const glm::vec2 bMin = mesh.vertices[(b - 1) * 6].position;
                const glm::vec2 bMax = mesh.vertices[(b - 1) * 6 + 2].position;
                // Strict comparisons, so quads that share only an edge do not count as overlapping
                // and may change order.
                const bool overlap =
                    aMin.x < bMax.x && bMin.x < aMax.x && aMin.y < bMax.y && bMin.y < aMax.y;
                if (overlap) {
                    // Quad a was added before b, so b is drawn on top where they meet; the other
                    // order would change the picture.
                    EXPECT_LT(place[a], place[b]) << "quads " << a << " and " << b;
                }
            }
        }
    }
}

// A small game-like UI: a panel with a button and its label, a score box, a hidden panel, and
// an overlay canvas under a plain object.
void buildKeptUi(Scene& scene) {
    auto place = [&scene](const char* name, Transform& parent, glm::vec2 anchor, glm::vec2 at,
                          glm::vec2 size) {
        GameObject* o = scene.createObject(name, &parent);
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(at);
        return o;
    };
    GameObject* root = scene.createObject("Canvas");
    root->addComponent<Canvas>();
    GameObject* panel = place("Panel", root->transform(), {0, 0}, {20, 20}, {400, 300});
    panel->addComponent<Image>();
    GameObject* fire = place("Fire", panel->transform(), {0.5f, 0.5f}, {0, 0}, {120, 60});
    fire->addComponent<Image>();
    fire->addComponent<Button>();
    place("Label", fire->transform(), {0.5f, 0.5f}, {0, 0}, {100, 30})->addComponent<Text>()->text =
        "Fire";
    place("Score", root->transform(), {0, 1}, {10, -10}, {150, 40})->addComponent<Image>();
    // Built inactive so that a case below can show it.
    place("Hidden", root->transform(), {1, 1}, {-10, -10}, {200, 100})
        ->addComponent<Image>()
        ->gameObject()
        .setActive(false);
    // Has neither a canvas nor a box, so hiding it checks that the layout also depends on plain
    // objects above a canvas.
    GameObject* holder = scene.createObject("OverlayHolder");
    GameObject* overlay = scene.createObject("Overlay", &holder->transform());
    overlay->addComponent<Canvas>()->sortingOrder = 2;
    place("Badge", overlay->transform(), {1, 0}, {-5, 5}, {50, 50})->addComponent<Image>();
}

// What a layout shows, by name: each element's object, graphic, button, canvas, box and scale,
// and the modal canvas.
std::vector<std::string> shown(const Scene& scene) {
    // Text is compared because two scenes never share pointers. The lines keep the drawing order,
    // so a mere change of order among siblings shows as well.
    std::vector<std::string> out;
    for (const UiDrawItem& item : Ui::layout(scene)) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "%s graphic:%d button:%d canvas:%s %.3f %.3f %.3f %.3f x%.3f",
                      item.object->name().c_str(), item.graphic != nullptr, item.button != nullptr,
                      item.canvas->gameObject().name().c_str(), item.rect.min.x, item.rect.min.y,
                      item.rect.max.x, item.rect.max.y, item.scale);
        out.emplace_back(line);
    }
    const Canvas* modal = Ui::modalCanvas(scene);
    out.push_back(std::string("modal:") + (modal ? modal->gameObject().name() : "none"));
    return out;
}

GameObject& named(Scene& scene, const char* name) {
    // The flag lets the search reach inactive objects, which the case that shows "Hidden" relies
    // on.
    GameObject* o = scene.find(name, true);
    if (!o) throw std::runtime_error(std::string("no object ") + name);
    return *o;
}

// A layout kept from before a change must show what a first layout after it shows.
TEST_F(UiTest, AKeptLayoutFollowsEveryChangeItReads) {
    // Each change runs on two separate scenes, so it looks its objects up by name and captures no
    // pointers.
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
    };
    const std::vector<Case> cases{
        {"a box resized through its fields",
         [](Scene& s) {
             // A plain field write calls no setter that could mark the layout as stale, so the
             // layout has to notice the new value by itself.
             named(s, "Panel").getComponent<RectTransform>()->sizeDelta = {500, 50};
         }},
        {"a box re-anchored through its fields",
         [](Scene& s) {
             auto* rt = named(s, "Fire").getComponent<RectTransform>();
             rt->anchorMin = rt->anchorMax = {1, 1};
             rt->pivot = {0, 0};
         }},
        {"a box moved through its transform",
         [](Scene& s) {
             named(s, "Panel").transform().setLocalPosition({-100, 40, 0});
         }},
        {"a box scaled",
         [](Scene& s) {
             named(s, "Fire").transform().setLocalScale({2, 2, 1});
         }},
        {"a panel hidden", [](Scene& s) { named(s, "Panel").setActive(false); }},
        {"a hidden panel shown", [](Scene& s) { named(s, "Hidden").setActive(true); }},
        {"the object above a canvas hidden",
         [](Scene& s) { named(s, "OverlayHolder").setActive(false); }},
        {"an image disabled",
         [](Scene& s) { named(s, "Panel").getComponent<Image>()->setEnabled(false); }},
        {"a button disabled",
         [](Scene& s) { named(s, "Fire").getComponent<Button>()->setEnabled(false); }},
        {"a canvas disabled",
         [](Scene& s) { named(s, "Overlay").getComponent<Canvas>()->setEnabled(false); }},
        {"a button's graphic stops taking presses",
         [](Scene& s) { named(s, "Fire").getComponent<Image>()->raycastTarget = false; }},
        {"an image added", [](Scene& s) { named(s, "Label").addComponent<Image>(); }},
        {"an image destroyed",
         [](Scene& s) { s.destroy(named(s, "Panel").getComponent<Image>()); }},
        {"a box destroyed", [](Scene& s) { s.destroy(&named(s, "Fire")); }},
        {"a child made under a panel",
         [](Scene& s) {
             s.createObject("Late", &named(s, "Panel").transform())->addComponent<Image>();
         }},
        {"siblings reordered", [](Scene& s) { named(s, "Score").transform().setSiblingIndex(0); }},
        {"a box moved to another canvas",
         [](Scene& s) {
             named(s, "Fire").transform().setParent(&named(s, "Overlay").transform(), false);
         }},
        {"a canvas drawn under the other",
         [](Scene& s) { named(s, "Overlay").getComponent<Canvas>()->sortingOrder = -1; }},
        {"a canvas made modal",
         [](Scene& s) { named(s, "Overlay").getComponent<Canvas>()->modal = true; }},
        {"a canvas's reference resolution changed",
         [](Scene& s) {
             // Half the reference size on the same screen doubles the scale: 1280 / 640 = 2.
             named(s, "Canvas").getComponent<Canvas>()->referenceResolution = {640, 360};
         }},
        {"a canvas made",
         [](Scene& s) {
             GameObject* o = s.createObject("Third");
             o->addComponent<Canvas>();
             s.createObject("Inside", &o->transform())->addComponent<Image>();
         }},
        {"the screen resized", [](Scene&) { Screen::setSize(1920, 1080); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A change may resize the screen, so every case starts again from the same size.
        Screen::setSize(1280, 720);
        Scene kept;
        buildKeptUi(kept);
        // Must come before the change: it creates the layout to be kept. Without it the next call
        // would itself be a first layout and would prove nothing.
        const std::vector<std::string> before = shown(kept);
        c.change(kept);
        const std::vector<std::string> after = shown(kept);
        // Built after the kept scene was read: its canvases would count as a change.
        Scene fresh;
        buildKeptUi(fresh);
        c.change(fresh);
        const std::vector<std::string> expected = shown(fresh);
        // A change with no visible effect would let a stale layout pass the comparison below.
        EXPECT_NE(expected, before) << "the change shows nothing";
        EXPECT_EQ(after, expected);
    }
}

TEST_F(UiTest, HoverAndPressesReuseTheLayoutUntilItChanges) {
    int clicks = 0;
    Button* b = button("Fire", {0.5f, 0.5f}, {0, 0}, {100, 100}, &clicks);
    Image* image = b->gameObject().getComponent<Image>();
    Ui::handlePointer(scene, at({100, 100}, false, false, false));
    Ui::handlePointer(scene, at({100, 100}, false, false, false));
    // Read after the layout exists, so its first pass is not counted against reuse.
    const uint64_t passes = Ui::layoutPasses();
    // The pointer crosses the button, which spans x 590 to 690, so its hover state changes on the
    // way; that alone must not cause a new pass.
    for (int x = 0; x < 1280; x += 40) Ui::handlePointer(scene, at({x, 360}, false, false, false));
    Ui::handlePointer(scene, at({640, 360}, true, true, false));
    Ui::layout(scene);                          // as the frame's drawing does
    EXPECT_EQ(image->tint, b->colors.pressed);  // tints follow the pointer all the same
    Ui::handlePointer(scene, at({640, 360}, false, false, true));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Ui::isPointerOverUi(scene, {10, 10}));
    EXPECT_EQ(Ui::layoutPasses(), passes);

    // The centred box now covers the whole screen, so (10, 10) lies inside it. No layout is called
    // in between: the hit test itself must see the change and lay out again.
    b->gameObject().getComponent<RectTransform>()->sizeDelta = {1280, 720};
    EXPECT_TRUE(Ui::isPointerOverUi(scene, {10, 10}));
    EXPECT_GT(Ui::layoutPasses(), passes);
}

}  // namespace
}  // namespace orbiclast
