/*
 * Builds the settings panel row by row and keeps its labels, sliders and stored settings together.
 * Buttons and sliders change the audio backend, the screen or the settings store directly, and
 * SettingsPanelState reads those back on its updates to write the labels, so a label shows the
 * value in force and not the last tap. Volume drags are only marked as unsaved, and
 * SettingsPanelWatcher on the canvas stores them once the panel is hidden. The addSettingsRow
 * functions let other code append buttons to the finished panel.
 */
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "menu/MenuController.h"
#include "platform/Audio.h"
#include "platform/AudioBackend.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "session/SInitializer.h"
#include "state/ComfortSettings.h"
#include "state/GameInstance.h"
#include "ui/MenuUi.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

using namespace uikit;

constexpr float kPanelWidth = 480.0f;
// Two of these take 452 of the panel's 480 units and leave 28 for the gap and the margins.
constexpr float kHalf = 226.0f;  // a button in one of two columns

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
    // The order is fixed: setVolume, the value arrays in start and update, and the name lists in
    // buildSettingsPanel all index by it.
    std::array<VolumeRow, 3> volumes;  // master, effects, music
    Ref<Slider> uiScale;
    Ref<Text> uiScaleLabel;
    Ref<Text> mute, fullscreen, flashes, family;
    // Set by a volume change and cleared by storeAudio, so closing the panel without touching a
    // volume writes nothing.
    bool audioDirty = false;

    // Puts the sliders at the values in force. It does so without notifying, because the change
    // callbacks would apply the values again and mark the audio as unsaved. Volumes are 0..1 in
    // the settings and 0..100 on the sliders.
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

    // Rewrites the labels from the live values, so changes made outside this panel show up too.
    // The sliders themselves are set only in start.
    void update() override {
        const AudioSettings audio = Audio::backend().settings();
        const float values[] = {audio.masterVolume, audio.effectsVolume, audio.musicVolume};
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (Text* t = volumes[i].label.get()) {
                // Adding a half rounds instead of cutting off: 0.348 gives 34.8, then 35.3, shown
                // as 35.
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

    // Starts from the backend's current settings, so the mute flag and the other two volumes are
    // kept. The null store means the change is heard at once but not written.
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
        // Stores what the backend holds now, which includes the last slider step.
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
        // A panel that no longer exists counts as hidden, and the Refs below are checked one by
        // one for the same reason.
        const bool visible = p && p->activeSelf();
        // Acts only on the update where the panel goes from visible to hidden, so the store is
        // written once per closing.
        if (wasVisible && !visible) {
            if (SettingsPanelState* s = state.get()) s->storeAudio();
            if (GameObject* box = confirm.get()) box->setActive(false);
        }
        wasVisible = visible;
    }
};

// A button in the panel's row; its label is returned so the state can keep it current.
Text* toggle(Scene& scene, Panel& panel, GameObject* row, const std::string& name, int column,
             std::function<void()> onClick) {
    Button* b =
        button(scene, row, name, name, {kHalf, kRowHeight}, {0.0f, 0.0f}, std::move(onClick));
    // The size given above is only a start; the panel places the button in one of two columns.
    panel.placeInRow(*row, b->gameObject(), column, 2);
    return b->gameObject().getComponentInChildren<Text>();
}

// Adds a row with a label on the left and a slider on the right. The label comes back through
// `labelOut`, which must not be null, so the caller can hand it to the state that keeps it
// current. Values are whole and move in steps of 5.
Slider* sliderRow(Scene& scene, Panel& panel, const std::string& name, float minValue,
                  float maxValue, Text** labelOut) {
    GameObject* row = panel.addRow(kRowHeight);
    GameObject* textObject = scene.createObject(name + " label", &row->transform());
    auto* text = textObject->addComponent<Text>();
    text->text = name;
    text->fontSize = kFontSize;
    text->alignment = TextAnchor::MiddleLeft;
    text->color = kLabel;
    panel.placeInRow(*row, *textObject, 0, 2);
    *labelOut = text;
    GameObject* sliderObject = scene.createObject(name, &row->transform());
    panel.placeInRow(*row, *sliderObject, 1, 2);
    auto* slider = sliderObject->addComponent<Slider>();
    slider->minValue = minValue;
    slider->maxValue = maxValue;
    slider->wholeNumbers = true;
    slider->step = 5.0f;
    return slider;
}

// Gives a button made elsewhere the panel's colour and font size; an object without an Image keeps
// its look except for the text.
void useLook(GameObject& object) {
    if (auto* image = object.getComponent<Image>()) image->color = kControl;
    for (Text* text : object.getComponentsInChildren<Text>(true)) text->fontSize = kFontSize;
}

}  // namespace

void addSettingsRow(GameObject& settingsPanel, GameObject& left, GameObject& right) {
    auto* panel = settingsPanel.getComponent<Panel>();
    // An object that isn't a Panel is ignored, and the buttons stay where they were.
    if (!panel) return;
    GameObject* row = panel->addRow(kRowHeight);
    panel->placeInRow(*row, left, 0, 2);
    panel->placeInRow(*row, right, 1, 2);
    useLook(left);
    useLook(right);
}

void addSettingsRow(GameObject& settingsPanel, GameObject& wide) {
    auto* panel = settingsPanel.getComponent<Panel>();
    if (!panel) return;
    GameObject* row = panel->addRow(kRowHeight);
    panel->placeInRow(*row, wide);
    useLook(wide);
}

// Builds the panel and returns its object. The callbacks hold plain references to `menu` and
// `initializer`, so both must outlive the panel. Rows appear in the order in which they are added
// here.
GameObject* buildSettingsPanel(Scene& scene, GameObject* canvas, MenuController& menu,
                               SInitializer& initializer, MenuPanels& panels) {
    PanelDef def;
    def.name = "SettingsPanel";
    def.title = "Settings";
    def.width = kPanelWidth;
    def.headerHeight = kRowHeight + 8.0f;
    def.closeFontSize = kFontSize;
    Panel* panel = Panel::create(scene, &canvas->transform(), def);
    panel->onClose = [&menu] {
        // The controller call is a toggle. Without this check, closing a panel that the controller
        // already counts as hidden would open it again.
        if (menu.settingsVisible()) menu.openCloseSettingsPanel();
    };
    GameObject* settings = &panel->gameObject();
    auto* state = settings->addComponent<SettingsPanelState>();

    // Quality moves between "high" and "low" through the initializer, which relabels it.
    GameObject* row = panel->addRow(kRowHeight);
    Button* quality =
        button(scene, row, "Quality", "Quality", {kHalf, kRowHeight}, {0.0f, 0.0f}, [&initializer] {
            // Any quality that isn't high switches to "high".
            initializer.setQuality(isHigh(GameInstance::getInstance().quality) ? "low" : "high");
        });
    panel->placeInRow(*row, quality->gameObject(), 0, 2);
    // The controller gets this label, not the state, so the state's update leaves it alone.
    menu.qualityText = quality->gameObject().getComponentInChildren<Text>();
    state->fullscreen = toggle(scene, *panel, row, "Fullscreen", 1,
                               [] { Screen::setFullscreen(!Screen::fullscreen()); });

    const char* volumeNames[] = {"Master volume", "Effects volume", "Music volume"};
    const char* volumeCaptions[] = {"Master", "Effects", "Music"};
    for (int i = 0; i < 3; ++i) {
        Text* text = nullptr;
        Slider* s = sliderRow(scene, *panel, volumeNames[i], 0.0f, 100.0f, &text);
        const auto which = static_cast<size_t>(i);
        // `which` is copied into each callback, so every slider keeps its own index. `state` is a
        // plain pointer, valid because it sits on the panel that contains the sliders.
        s->onValueChanged.push_back([state, which](float v) { state->setVolume(which, v); });
        state->volumes[which] = {s, text, volumeCaptions[i]};
    }

    row = panel->addRow(kRowHeight);
    // A tap is a single change, unlike a drag, so the store is passed and the setting is written
    // right away.
    state->mute = toggle(scene, *panel, row, "Mute", 0, [] {
        AudioSettings audio = Audio::backend().settings();
        audio.muted = !audio.muted;
        Audio::applySettings(audio, &Services::settings());
    });
    state->family = toggle(scene, *panel, row, "Family mode", 1, [] {
        // Read again on each tap so that flipping this flag doesn't bring back older values of the
        // other comfort settings.
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.familyMode = !comfort.familyMode;
        comfort.write(Services::settings());
    });

    Text* scaleText = nullptr;
    Slider* scale =
        sliderRow(scene, *panel, "UI scale", static_cast<float>(ComfortSettings::kMinUiScale),
                  static_cast<float>(ComfortSettings::kMaxUiScale), &scaleText);
    // Only the store changes here; MenuCanvasScaler and the label pick up the new percentage on
    // their next updates.
    scale->onValueChanged.push_back([](float v) {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.uiScalePercent = static_cast<int>(v);
        // Written without saving: a drag passes many values; the store is saved on exit.
        Services::settings().setString(ComfortSettings::kUiScaleKey,
                                       std::to_string(comfort.uiScalePercent));
    });
    state->uiScale = scale;
    state->uiScaleLabel = scaleText;

    row = panel->addRow(kRowHeight);
    state->flashes = toggle(scene, *panel, row, "Reduced flashes", 0, [] {
        ComfortSettings comfort = ComfortSettings::read(Services::settings());
        comfort.reducedFlashes = !comfort.reducedFlashes;
        comfort.write(Services::settings());
    });

    // "Reset planets" asks once: its box (a panel over the settings) offers Confirm, which
    // forgets the unlocks, and Cancel.
    PanelDef ask;
    ask.name = "ConfirmReset";
    ask.width = 440.0f;
    ask.headerHeight = 0.0f;
    ask.closeName = "";
    ask.leastRows = 0.0f;
    ask.color = {0.12f, 0.14f, 0.26f, 1.0f};
    // A child of the settings panel, so it disappears along with it. Its own active flag would
    // survive that and the question would be back on reopening, which is why the watcher and
    // MenuPanels::closeAll switch it off.
    Panel* confirm = Panel::create(scene, &settings->transform(), ask);
    Ref<Panel> confirmRef(confirm);
    // Only opens or closes the question; nothing is forgotten until Confirm is tapped. The
    // callback goes through a Ref and does nothing once the box is gone.
    toggle(scene, *panel, row, "Reset planets", 1, [confirmRef] {
        if (Panel* p = confirmRef.get()) p->toggle();
    });
    GameObject* question = confirm->addRow(90.0f);
    label(scene, question, "Forget every unlocked planet? Earth stays.");
    GameObject* answers = confirm->addRow(kRowHeight);
    Button* yes = button(scene, answers, "Confirm", "Confirm", {200.0f, kRowHeight}, {0.0f, 0.0f},
                         [&menu, confirmRef] {
                             menu.resetPlanets();
                             if (Panel* p = confirmRef.get()) p->close();
                         });
    confirm->placeInRow(*answers, yes->gameObject(), 0, 2);
    Button* no = button(scene, answers, "Cancel", "Cancel", {200.0f, kRowHeight}, {0.0f, 0.0f},
                        [confirmRef] {
                            if (Panel* p = confirmRef.get()) p->close();
                        });
    confirm->placeInRow(*answers, no->gameObject(), 1, 2);
    // Lets MenuPanels::closeAll hide the question when another panel is opened.
    panels.confirmReset = &confirm->gameObject();

    // Where the platform lets the player quit (desktops): in the game rather than the window's
    // frame, which fullscreen hides. It shares the History row (HistoryUi places both).
    if (Services::canQuit()) {
        // Created directly under the panel and not put in a row here, so it needs a later
        // addSettingsRow call to get its place.
        button(scene, settings, "Quit", "Quit", {kHalf, kRowHeight}, {0.0f, 0.0f},
               [] { Services::quit(); });
    }

    // Added to the canvas because the settings panel is inactive once hidden, and a component
    // there would miss the very change it has to notice.
    auto* watcher = canvas->addComponent<SettingsPanelWatcher>();
    watcher->panel = settings;
    watcher->state = state;
    watcher->confirm = &confirm->gameObject();
    return settings;
}

}  // namespace orbiclast
