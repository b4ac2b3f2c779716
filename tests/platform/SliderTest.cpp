#include <gtest/gtest.h>

#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Ui.h"

namespace orbiclast {
namespace {

// A 400 x 40 slider from 0 to 100 centred on a 1280 x 720 canvas at scale 1: its box runs from
// x 440 to 840; the handle (24 wide) keeps its centre 12 pixels inside either end.
class SliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::setSize(1280, 720);
        Ui::resetPointer();
        Ui::setFocusedSlider(nullptr);
        GameObject* canvasObject = engine.scene().createObject("Canvas");
        canvasObject->addComponent<Canvas>()->referenceResolution = {1280, 720};
        GameObject* o = engine.scene().createObject("Volume", &canvasObject->transform());
        auto* rt = o->addComponent<RectTransform>();
        rt->sizeDelta = {400, 40};
        slider = o->addComponent<Slider>();
        slider->maxValue = 100.0f;
        slider->onValueChanged.push_back([this](float v) { changes.push_back(v); });
        Input::setCurrent(&input);
    }
    void TearDown() override {
        Input::setCurrent(nullptr);
        Ui::resetPointer();
        Ui::setFocusedSlider(nullptr);
    }
    void pointer(float x, bool down, bool held, bool up) {
        Ui::handlePointer(engine.scene(), UiPointer{{x, 360.0f}, down, held, up});
    }
    void key(Key k) {
        input.beginFrame();
        input.keyDown(k);
        input.keyUp(k);
        engine.frame(0.02f);
    }

    Engine engine;
    InputState input;
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, PressSetsTheValueUnderThePointerAndADragFollowsIt) {
    struct Case {
        float x;
        float value;
    };
    // Ends clamp; the handle's travel is the box less half a handle at either end.
    const Case cases[] = {{452, 0}, {640, 50}, {828, 100}, {300, 0}, {1000, 100}, {546, 25}};
    pointer(640, true, true, false);
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);
    for (const Case& c : cases) {
        pointer(c.x, false, true, false);  // dragging, even off the box
        EXPECT_NEAR(slider->value(), c.value, 1e-3f) << c.x;
    }
    pointer(452, false, false, true);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    pointer(828, false, false, false);  // released: moving does nothing
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_TRUE(Ui::pressClaimed() == false);
    EXPECT_EQ(Ui::focusedSlider(), slider);
}

TEST_F(SliderTest, ArrowKeysStepOnlyTheFocusedSlider) {
    slider->wholeNumbers = true;
    slider->setValue(50.0f);
    key(Key::Right);
    EXPECT_FLOAT_EQ(slider->value(), 50.0f);  // not focused yet
    pointer(640, true, true, false);
    pointer(640, false, false, true);
    const std::pair<Key, float> steps[] = {
        {Key::Right, 55}, {Key::Up, 60}, {Key::Left, 55}, {Key::Down, 50}};
    for (const auto& [k, value] : steps) {
        key(k);
        EXPECT_FLOAT_EQ(slider->value(), value) << keyName(k);
    }
    slider->setValue(99.0f);
    key(Key::Right);
    EXPECT_FLOAT_EQ(slider->value(), 100.0f);
}

TEST_F(SliderTest, ValuesAreClampedRoundedAndNotifiedOnlyOnChange) {
    slider->wholeNumbers = true;
    slider->setValue(42.4f);
    slider->setValue(42.2f);  // rounds to the same value
    slider->setValue(-5.0f);
    slider->setValue(std::nanf(""));
    slider->setValue(1e9f);
    slider->setValueWithoutNotify(12.0f);
    EXPECT_EQ(changes, (std::vector<float>{42.0f, 0.0f, 100.0f}));
    EXPECT_FLOAT_EQ(slider->value(), 12.0f);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.12f);
}

TEST_F(SliderTest, ModalCanvasOwnsPressesAndNameLookups) {
    int clicks = 0;
    GameObject* modalObject = engine.scene().createObject("Modal");
    auto* modal = modalObject->addComponent<Canvas>();
    modal->sortingOrder = 5;
    modal->modal = true;
    GameObject* skip = engine.scene().createObject("Skip", &modalObject->transform());
    skip->addComponent<RectTransform>()->sizeDelta = {100, 50};
    skip->getComponent<RectTransform>()->setAnchoredPosition({0, -200});
    skip->addComponent<Image>();
    skip->addComponent<Button>()->onClick.addListener([&clicks] { ++clicks; });
    // Nothing covers the slider, yet it cannot be pressed or found while the modal shows.
    pointer(640, true, true, false);
    pointer(640, false, false, true);
    EXPECT_FLOAT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(Ui::raycast(engine.scene(), {640, 360}), nullptr);
    EXPECT_EQ(Ui::modalCanvas(engine.scene()), modal);
    EXPECT_TRUE(Ui::pressButton(engine.scene(), "Skip"));
    EXPECT_EQ(clicks, 1);

    GameObject* below = engine.scene().createObject("Below", &slider->gameObject().transform());
    below->addComponent<Button>();
    EXPECT_EQ(Ui::findButton(engine.scene(), "Below"), nullptr);
    modalObject->setActive(false);
    EXPECT_EQ(Ui::modalCanvas(engine.scene()), nullptr);
    EXPECT_NE(Ui::findButton(engine.scene(), "Below"), nullptr);
}

TEST(InputCapture, CapturedInputReadsNothingOnTheGameSide) {
    InputState in;
    in.mouseButtonDown(0, 10, 10);
    in.keyDown(Key::Escape);
    in.scroll(2.0f);
    in.touchBegin(1, 50, 50);
    in.setCaptured(true);
    EXPECT_FALSE(in.getButtonDown("Fire1"));
    EXPECT_FALSE(in.getButton("Fire1"));
    EXPECT_FALSE(in.getMouseButton(0));
    EXPECT_FALSE(in.getKeyDown(Key::Escape));
    EXPECT_FALSE(in.getKey(Key::Escape));
    EXPECT_EQ(in.getAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_EQ(in.getTouch(0).fingerId, -1);
    EXPECT_TRUE(in.pointer().held);  // the UI still sees the pointer
    in.beginFrame();
    EXPECT_TRUE(in.captured());
    in.setCaptured(false);
    EXPECT_TRUE(in.getButton("Fire1"));
    EXPECT_TRUE(in.getKey(Key::Escape));
    EXPECT_EQ(in.touchCount(), 1);
}

}  // namespace
}  // namespace orbiclast
