#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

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
        Ui::resetPointer();
        canvasObject = scene.createObject("Canvas");
        canvas = canvasObject->addComponent<Canvas>();
        canvas->referenceResolution = {1280, 720};
    }
    void TearDown() override {
        Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        Ui::resetPointer();
    }

    // A box of `size` at `anchor` with its pivot there, offset by `position`.
    GameObject* box(const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                    GameObject* parent = nullptr) {
        GameObject* o = scene.createObject(name, &(parent ? parent : canvasObject)->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        rt->sizeDelta = size;
        rt->setAnchoredPosition(position);
        return o;
    }
    Button* button(const char* name, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                   int* clicks, GameObject* parent = nullptr) {
        GameObject* o = box(name, anchor, position, size, parent);
        o->addComponent<Image>();
        auto* b = o->addComponent<Button>();
        b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }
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
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-5f);
    canvas->matchWidthOrHeight = 1.0f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2.0f);
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(UiTest, AnchoredBoxesKeepTheirCornerWhenTheScreenResizes) {
    GameObject* topRight = box("corner", {1, 1}, {-10, -10}, {100, 50});
    GameObject* middle = box("middle", {0.5f, 0.5f}, {0, 0}, {200, 100});
    Ui::layout(scene);
    expectRect(Ui::screenRect(*topRight), {1170, 660}, {1270, 710});
    expectRect(Ui::screenRect(*middle), {540, 310}, {740, 410});

    Screen::setSize(2560, 1440);  // scale 2
    Ui::layout(scene);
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
    expectRect(r, {100 - 150, 720 - 50 - 20}, {100 + 150, 720 - 50 + 20});
    EXPECT_EQ(row->transform().localPosition(), glm::vec3(100, -50, 0));
    EXPECT_NEAR(row->getComponent<RectTransform>()->anchoredPosition().x, 100 - 200, 1e-4f);
}

TEST_F(UiTest, SizeWithStretchedAnchorsAndPlainContainers) {
    GameObject* panel = box("panel", {0, 0}, {0, 0}, {0, 0});
    panel->getComponent<RectTransform>()->stretch(20);
    GameObject* plain = scene.createObject("group", &panel->transform());
    GameObject* bar = box("bar", {0, 0.5f}, {0, 0}, {0, 30}, plain);
    bar->getComponent<RectTransform>()->setSize({350, 30});
    Ui::layout(scene);
    expectRect(Ui::screenRect(*panel), {20, 20}, {1260, 700});
    expectRect(Ui::screenRect(*plain), {20, 20}, {1260, 700});
    EXPECT_EQ(bar->getComponent<RectTransform>()->size(), glm::vec2(350, 30));
    expectRect(Ui::screenRect(*bar), {20, 345}, {370, 375});
}

TEST_F(UiTest, ScaleOfATransformScalesItsBoxAndChildren) {
    GameObject* parent = box("scaled", {0.5f, 0.5f}, {0, 0}, {100, 100});
    parent->transform().setLocalScale({2, 2, 1});
    GameObject* child = box("child", {0.5f, 0.5f}, {10, 0}, {10, 10}, parent);
    Ui::layout(scene);
    expectRect(Ui::screenRect(*parent), {540, 260}, {740, 460});
    expectRect(Ui::screenRect(*child), {650, 350}, {670, 370});
}

TEST_F(UiTest, ReleaseOverThePressedButtonClicksOnce) {
    int clicks = 0;
    button("Rocket", {0.5f, 0.5f}, {0, 0}, {100, 100}, &clicks);
    const glm::vec2 inside(640, 360), outside(100, 100);

    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, true, true, false)));
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, false, true, false)));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(Ui::handlePointer(scene, at(inside, false, false, true)));
    EXPECT_EQ(clicks, 1);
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

    EXPECT_EQ(Ui::buttonAt(scene, {660, 360})->gameObject().name(), "Over");
    EXPECT_EQ(Ui::buttonAt(scene, {560, 360})->gameObject().name(), "Under");

    Ui::handlePointer(scene, at({660, 360}, true, true, false));
    Ui::handlePointer(scene, at({660, 360}, false, false, true));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);

    // A plain panel consumes the press though no button handles it.
    EXPECT_TRUE(Ui::handlePointer(scene, at({100, 100}, true, true, false)));
    EXPECT_TRUE(Ui::handlePointer(scene, at({100, 100}, false, false, true)));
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
    Ui::layout(scene);
    EXPECT_EQ(b->state(), Button::State::Highlighted);
    EXPECT_EQ(image->tint, b->colors.highlighted);
    Ui::handlePointer(scene, at({640, 360}, true, true, false));
    Ui::layout(scene);
    EXPECT_EQ(image->tint, b->colors.pressed);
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

    EXPECT_TRUE(Ui::pressButton(scene, "Rocket"));
    EXPECT_TRUE(Ui::pressButton(scene, "Quality: LOW"));
    EXPECT_EQ(rocket, 1);
    EXPECT_EQ(quality, 1);
    EXPECT_FALSE(Ui::pressButton(scene, "Nothing"));

    q->interactable = false;
    EXPECT_FALSE(Ui::pressButton(scene, "QualityButton"));
    q->gameObject().setActive(false);
    EXPECT_EQ(Ui::findButton(scene, "QualityButton"), nullptr);
    EXPECT_EQ(Ui::findText(scene, "Quality: LOW"), nullptr);
}

TEST_F(UiTest, AFailingListenerDoesNotStopTheOthers) {
    int clicks = 0;
    Button* b = button("Faulty", {0.5f, 0.5f}, {0, 0}, {10, 10}, &clicks);
    b->onClick.removeAllListeners();
    b->onClick.addListener([] { throw std::runtime_error("boom"); });
    const int id = b->onClick.addListener([&clicks] { ++clicks; });
    Log::clearLines();
    EXPECT_TRUE(b->click());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Log::contains("boom"));
    b->onClick.removeListener(id);
    b->click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, CanvasesStackBySortingOrder) {
    int low = 0, high = 0;
    GameObject* second = scene.createObject("Canvas 2");
    auto* top = second->addComponent<Canvas>();
    top->sortingOrder = 5;
    button("High", {0.5f, 0.5f}, {0, 0}, {100, 100}, &high, second);
    button("Low", {0.5f, 0.5f}, {0, 0}, {100, 100}, &low);
    EXPECT_EQ(Ui::buttonAt(scene, {640, 360})->gameObject().name(), "High");
    top->sortingOrder = -1;
    EXPECT_EQ(Ui::buttonAt(scene, {640, 360})->gameObject().name(), "Low");
}

}  // namespace
}  // namespace orbiclast
