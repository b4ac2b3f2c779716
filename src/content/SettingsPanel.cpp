#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "content/MenuUi.h"
#include "content/UiKit.h"
#include "state/ComfortSettings.h"
#include "menu/MenuController.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/ui/Slider.h"
#include "state/GameInstance.h"
#include "state/SInitializer.h"

namespace orbiclast {
namespace {

using namespace uikit;

constexpr float kPanelWidth = 480.0f;
constexpr float kHalf = 226.0f;  // a button in one of two columns
constexpr float kRowPitch = 84.0f;

std::string onOff(bool on) {
    return on ? "on" : "off";
}

// Keeps the settings panel's labels in step with the values they show and applies the
// player's changes. Audio changes apply live and are written to the store when the panel
// closes (a drag would otherwise save the file at every step).
class SettingsPanelState : public Component {
public:
    struct VolumeRow {
        Ref<Slider> slider;
        Ref<Text> label;
        std::string caption;
    };
    std::array<VolumeRow, 3> volumes;  // master, effects, music
    Ref<Slider> uiScale;
    Ref<Text> uiScaleLabel;
    Ref<Text> mute, fullscreen, flashes, family;
    bool audioDirty = false;

    void start() override {
        const AudioSettings audio = Audio::backend().settings();
        const float values[] = {audio.masterVolume, audio.effectsVolume, audio.musicVolume};
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (Slider* s = volumes[i].slider.get()) s->setValueWithoutNotify(values[i] * 100.0f);
        }
        if (Slider* s = uiScale.get()) {
            s->setValueWithoutNotify(
                static_cast<float>(ComfortSettings::read(Services::settings()).uiScalePercent));
        }
    }

    void update() override {
        const AudioSettings audio = Audio::backend().settings();
        const float values[] = {audio.masterVolume, audio.effectsVolume, audio.musicVolume};
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (Text* t = volumes[i].label.get()) {
                t->text = volumes[i].caption + " " +
                          std::to_string(static_cast<int>(values[i] * 100.0f + 0.5f)) + " %";
            }
        }
        const ComfortSettings comfort = ComfortSettings::read(Services::settings());
        if (Text* t = uiScaleLabel.get())
            t->text = "UI scale " + std::to_string(comfort.uiScalePercent) + " %";
        if (Text* t = mute.get()) t->text = "Mute: " + onOff(audio.muted);
        if (Text* t = fullscreen.get()) t->text = "Fullscreen: " + onOff(Screen::fullscreen());
        if (Text* t = flashes.get()) t->text = "Reduced flashes: " + onOff(comfort.reducedFlashes);
        if (Text* t = family.get()) t->text = "Family mode: " + onOff(comfort.familyMode);
    }

    void setVolume(size_t which, float percent) {
        AudioSettings audio = Audio::backend().settings();
        const float v = percent / 100.0f;
        if (which == 0) audio.masterVolume = v;
        if (which == 1) audio.effectsVolume = v;
        if (which == 2) audio.musicVolume = v;
        Audio::applySettings(audio, nullptr);
        audioDirty = true;
    }

    void storeAudio() {
        if (!audioDirty) return;
        audioDirty = false;
        Audio::applySettings(Audio::backend().settings(), &Services::settings());
    }
};

// Saves what the panel changed and takes back an open question when it hides (it sits on an
// object that stays active).
class SettingsPanelWatcher : public Component {
public:
    Ref<GameObject> panel;
    Ref<GameObject> confirm;
    Ref<SettingsPanelState> state;
    bool wasVisible = false;
    void update() override {
        GameObject* p = panel.get();
        const bool visible = p && p->activeSelf();
        if (wasVisible && !visible) {
            if (SettingsPanelState* s = state.get()) s->storeAudio();
            if (GameObject* box = confirm.get()) box->setActive(false);
        }
        wasVisible = visible;
    }
};

constexpr glm::vec2 kTop{0.5f, 1.0f};

Text* toggle(Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
             glm::vec2 size, std::function<void()> onClick) {
    Button* b = button(scene, parent, name, name, size, position, std::move(onClick), kTop);
    return b->gameObject().getComponentInChildren<Text>();
}

Slider* sliderRow(Scene& scene, GameObject* parent, const std::string& name, float y,
                  float minValue, float maxValue, Text** labelOut) {
    GameObject* textObject = scene.createObject(name + " label", &parent->transform());
    place(textObject, kTop, {210.0f, kRowHeight}, {-125.0f, y});
    auto* text = textObject->addComponent<Text>();
    text->text = name;
    text->fontSize = kFontSize;
    text->alignment = TextAnchor::MiddleLeft;
    text->color = kLabel;
    *labelOut = text;
    GameObject* sliderObject = scene.createObject(name, &parent->transform());
    place(sliderObject, kTop, {240.0f, kRowHeight}, {110.0f, y});
    auto* slider = sliderObject->addComponent<Slider>();
    slider->minValue = minValue;
    slider->maxValue = maxValue;
    slider->wholeNumbers = true;
    slider->step = 5.0f;
    return slider;
}

}  // namespace

namespace {

// Grows the settings panel by one row; returns the row's top (y from the panel's top).
float addRow(GameObject& settingsPanel) {
    auto* frame = settingsPanel.getComponent<RectTransform>();
    // Rows sit from the top at -8 - pitch * row; the panel is rows * pitch + 16 tall.
    const int row = static_cast<int>(std::lround((frame->sizeDelta.y - 16.0f) / kRowPitch));
    frame->sizeDelta.y += kRowPitch;
    return -8.0f - kRowPitch * static_cast<float>(row);
}

void placeInRow(GameObject& settingsPanel, GameObject& object, glm::vec2 size, glm::vec2 at) {
    object.transform().setParent(&settingsPanel.transform(), false);
    auto* rt = object.getComponent<RectTransform>();
    if (!rt) rt = object.addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = size;
    rt->setAnchoredPosition(at);
    for (Text* text : object.getComponentsInChildren<Text>(true)) text->fontSize = kFontSize;
}

}  // namespace

void addSettingsRow(GameObject& settingsPanel, GameObject& left, GameObject& right) {
    if (!settingsPanel.getComponent<RectTransform>()) return;
    const float y = addRow(settingsPanel);
    const float x = (kHalf + 8.0f) * 0.5f;
    placeInRow(settingsPanel, left, {kHalf, kRowHeight}, {-x, y});
    placeInRow(settingsPanel, right, {kHalf, kRowHeight}, {x, y});
}

void addSettingsRow(GameObject& settingsPanel, GameObject& wide) {
    if (!settingsPanel.getComponent<RectTransform>()) return;
    const float y = addRow(settingsPanel);
    placeInRow(settingsPanel, wide, {2.0f * kHalf + 8.0f, kRowHeight}, {0.0f, y});
}

GameObject* buildSettingsPanel(Scene& scene, GameObject* canvas, MenuController& menu,
                               SInitializer& initializer, MenuPanels& panels) {
    GameObject* settings =
        panel(scene, canvas, "SettingsPanel", {kPanelWidth, 8 * kRowPitch + 16.0f});
    auto* state = settings->addComponent<SettingsPanelState>();
    const float left = -(kHalf + 8.0f) * 0.5f, right = (kHalf + 8.0f) * 0.5f;
    auto rowY = [](int row) { return -8.0f - kRowPitch * static_cast<float>(row); };
    const glm::vec2 half{kHalf, kRowHeight};

    GameObject* title = scene.createObject("Title", &settings->transform());
    place(title, {0.5f, 1.0f}, {340.0f, kRowHeight}, {-60.0f, rowY(0)});
    label(scene, title, "Settings", 30.0f, TextAnchor::MiddleLeft);
    button(scene, settings, "Close", "Close", {96.0f, kRowHeight}, {-8.0f, -8.0f},
           [&menu] { menu.openCloseSettingsPanel(); }, {1.0f, 1.0f});

    // Quality moves between "high" and "low" through the initializer, which relabels it.
    Button* quality = button(
        scene, settings, "Quality", "Quality", half, {left, rowY(1)},
        [&initializer] {
            initializer.setQuality(isHigh(GameInstance::getInstance().quality) ? "low" : "high");
        },
        kTop);
    menu.qualityText = quality->gameObject().getComponentInChildren<Text>();
    state->fullscreen = toggle(scene, settings, "Fullscreen", {right, rowY(1)}, half,
                               [] { Screen::setFullscreen(!Screen::fullscreen()); });

    const char* volumeNames[] = {"Master volume", "Effects volume", "Music volume"};
    const char* volumeCaptions[] = {"Master", "Effects", "Music"};
    for (int i = 0; i < 3; ++i) {
        Text* text = nullptr;
        Slider* s = sliderRow(scene, settings, volumeNames[i], rowY(2 + i), 0.0f, 100.0f, &text);
        const auto which = static_cast<size_t>(i);
        s->onValueChanged.push_back([state, which](float v) { state->setVolume(which, v); });
        state->volumes[which] = {s, text, volumeCaptions[i]};
    }

    state->mute = toggle(scene, settings, "Mute", {left, rowY(5)}, half, [] {
        AudioSettings audio = Audio::backend().settings();
        audio.muted = !audio.muted;
        Audio::applySettings(audio, &Services::settings());
    });
    state->family = toggle(scene, settings, "Family mode", {right, rowY(5)}, half, [] {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.familyMode = !comfort.familyMode;
        comfort.write(Services::settings());
    });

    Text* scaleText = nullptr;
    Slider* scale = sliderRow(scene, settings, "UI scale", rowY(6),
                              static_cast<float>(ComfortSettings::kMinUiScale),
                              static_cast<float>(ComfortSettings::kMaxUiScale), &scaleText);
    scale->onValueChanged.push_back([](float v) {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.uiScalePercent = static_cast<int>(v);
        // Written without saving: a drag passes many values; the store is saved on exit.
        Services::settings().setString(ComfortSettings::kUiScaleKey,
                                       std::to_string(comfort.uiScalePercent));
    });
    state->uiScale = scale;
    state->uiScaleLabel = scaleText;

    state->flashes = toggle(scene, settings, "Reduced flashes", {left, rowY(7)}, half, [] {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.reducedFlashes = !comfort.reducedFlashes;
        comfort.write(Services::settings());
    });

    // "Reset planets" asks once: its box (drawn over the rows) offers Confirm, which forgets the
    // unlocks, and Cancel.
    auto confirmBox = std::make_shared<Ref<GameObject>>();
    button(
        scene, settings, "Reset planets", "Reset planets", half, {right, rowY(7)},
        [confirmBox] {
            if (GameObject* box = confirmBox->get()) box->setActive(!box->activeSelf());
        },
        kTop);
    GameObject* confirm = panel(scene, settings, "ConfirmReset", {440.0f, 200.0f});
    confirm->getComponent<Image>()->color = {0.12f, 0.14f, 0.26f, 1.0f};
    *confirmBox = confirm;
    GameObject* question = scene.createObject("Question", &confirm->transform());
    place(question, {0.5f, 1.0f}, {420.0f, 90.0f}, {0.0f, -8.0f});
    label(scene, question, "Forget every unlocked planet? Earth stays.");
    button(scene, confirm, "Confirm", "Confirm", {200.0f, kRowHeight}, {-106.0f, -50.0f},
           [&menu, confirm] {
               menu.resetPlanets();
               confirm->setActive(false);
           });
    button(scene, confirm, "Cancel", "Cancel", {200.0f, kRowHeight}, {106.0f, -50.0f},
           [confirm] { confirm->setActive(false); });
    confirm->setActive(false);
    panels.confirmReset = confirm;

    // Where the platform lets the player quit (desktops): in the game rather than the window's
    // frame, which fullscreen hides. It shares the History row (HistoryUi places both), as the
    // panel is already taller than a 720 px window.
    if (Services::canQuit()) {
        button(
            scene, settings, "Quit", "Quit", half, {0.0f, 0.0f}, [] { Services::quit(); }, kTop);
    }

    auto* watcher = canvas->addComponent<SettingsPanelWatcher>();
    watcher->panel = settings;
    watcher->state = state;
    watcher->confirm = confirm;
    settings->setActive(false);
    return settings;
}

}  // namespace orbiclast
