/*
 * Adds the strike history to a scene with its controls: undo, redo, the rewind panel, export,
 * import, and the offer to continue a saved game. addStrikeHistory() puts it all together and the
 * callbacks hold Refs that they test before use. A recipe can come from start-up, from Import or
 * from Continue, and each way ends in playOn(), which reloads the planet and starts the playback;
 * the two that read a file go through continueFrom(), which also checks that the planet is
 * unlocked. The small components then poll StrikeHistory every frame to show the loading bar, move
 * the slider and withdraw the Continue button.
 */
#include "ui/HistoryUi.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "menu/MenuController.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "session/SInitializer.h"
#include "session/SavedHistory.h"
#include "session/StrikeHistory.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "state/StrikeRecipe.h"
#include "ui/LoadingScreen.h"
#include "ui/MenuUi.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel = uikit::kHudButton.color;
using uikit::kLabel;
constexpr glm::vec2 kSize{100.0f, 48.0f};

// The anchor is the canvas's top-left corner, so x counts to the right and a negative y goes down.
GameObject* textButton(Scene& scene, Transform* canvas, const std::string& name, glm::vec2 position,
                       std::function<void()> onClick) {
    return &uikit::button(scene, &canvas->gameObject(), name, name, kSize, position,
                          std::move(onClick), {0.0f, 1.0f}, uikit::kHudButton)
                ->gameObject();
}

// One recipe for the whole process, empty until setStartupRecipe() fills it. Keeping it inside a
// function means it is constructed on first use, whatever the order of other statics.
std::optional<StrikeRecipe>& startupRecipe() {
    static std::optional<StrikeRecipe> recipe;
    return recipe;
}

// A recipe that could not be played leaves the planet and its history as they were.
bool playOn(StrikeHistory& history, SInitializer& initializer,
            std::shared_ptr<const StrikeRecipe> recipe, std::string& error) {
    // This check has to stay first, because the steps after it change the quality, the selected
    // planet and the scene.
    if (std::string why = history.canPlay(*recipe); !why.empty()) {
        error = std::move(why);
        return false;
    }
    // The quality and the planet are set before reload() so that it runs with the recipe's values,
    // and playback begins only after it, on the reloaded planet. A failure of beginPlay() is
    // reported through error as well.
    initializer.setQuality(recipe->quality);
    auto planet = std::make_shared<Planet>(0);
    planet->index = recipe->planet;
    GameInstance::getInstance().selectedPlanet = std::move(planet);
    initializer.reload();
    return history.beginPlay(std::move(recipe), &error);
}

// Plays the start-up recipe once the scene has made its own start-up reload. It is taken
// before it plays, so a refusal is reported once and never tried again.
class RecipeStarter : public Component {
public:
    Ref<StrikeHistory> history;
    Ref<SInitializer> initializer;

    // Runs once: it takes the recipe, asks for its own removal, then plays. Moving out of an
    // optional leaves it engaged, so reset() is needed to empty the shared one. The members are
    // still read after destroy(this), so that call must not free the component on the spot.
    void update() override {
        std::optional<StrikeRecipe> recipe = std::move(startupRecipe());
        startupRecipe().reset();
        scene().destroy(this);
        if (!recipe || !history || !initializer) return;
        // Counted now because the recipe is moved into the shared pointer before the log line is
        // written.
        const size_t actions = recipe->actions.size();
        std::string error;
        auto shared = std::make_shared<const StrikeRecipe>(std::move(*recipe));
        if (playOn(*history, *initializer, std::move(shared), error)) {
            Log::info("strike recipe playing: " + std::to_string(actions) + " actions");
        } else {
            Log::error("the strike recipe was refused: " + error);
        }
    }
};

// Whether the player has `planet` (Earth always): as the planet menu has it, else as stored.
bool planetUnlocked(Scene& scene, int planet) {
    if (planet == GameInstance::kEarthIndex) return true;
    if (const MenuController* menu = scene.findObjectOfType<MenuController>(true)) {
        return menu->allowedPlanets.contains(planet);
    }
    // Without a menu in the scene, the stored text goes through the menu's own parser, so both
    // cases agree on its format.
    const std::string stored = Services::settings().getString(MenuController::ALLOWED_PLANETS_KEY);
    return MenuController::readAllowedPlanets(stored).ids.contains(planet);
}

// A number outside the name list is shown as digits. A negative one becomes a huge index in the
// cast and so takes the same way out: -1 gives "-1".
std::string planetName(int planet) {
    const auto index = static_cast<size_t>(planet);
    return index < GameInstance::planetNames.size() ? std::string(GameInstance::planetNames[index])
                                                    : std::to_string(planet);
}

// One line under the top buttons for a few seconds: what the player should know about a
// load that did not happen.
class HistoryNotice : public Component {
public:
    static constexpr float kSeconds = 6.0f;
    Ref<Text> text;

    // A new line replaces the one on show and starts the six seconds again.
    void show(const std::string& line) {
        shown_ = line;
        left_ = kSeconds;
        if (Text* t = text.get()) t->text = line;
        gameObject().setActive(true);
    }
    const std::string& shown() const { return shown_; }

    // Counts unscaled time, so the line goes away on schedule even if game time is slowed or
    // stopped. Clearing shown_ makes historyNotice() return an empty string from then on.
    void update() override {
        left_ -= Time::unscaledDeltaTime();
        if (left_ > 0.0f) return;
        shown_.clear();
        gameObject().setActive(false);
    }

private:
    std::string shown_;
    float left_ = 0.0f;
};

HistoryNotice* buildNotice(Scene& scene, Transform* canvas) {
    GameObject* o = scene.createObject("HistoryNotice", canvas);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = {960.0f, 36.0f};
    rt->setAnchoredPosition({0.0f, -132.0f});
    o->addComponent<Image>()->color = kPanel;
    GameObject* line = scene.createObject("Label", &o->transform());
    line->addComponent<RectTransform>()->stretch(6.0f);
    auto* t = line->addComponent<Text>();
    t->fontSize = 16.0f;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kLabel;
    auto* notice = o->addComponent<HistoryNotice>();
    notice->text = Ref<Text>(t);
    // Starts hidden; show() switches it on and its update() switches it off again.
    o->setActive(false);
    return notice;
}

// Looks the notice up by name on each call, so callers need only the scene. Without a notice, as
// when there was no canvas to build it on, the line is dropped.
void tell(Scene& scene, const std::string& line) {
    GameObject* o = scene.find("HistoryNotice", true);
    if (HistoryNotice* n = o ? o->getComponent<HistoryNotice>() : nullptr) n->show(line);
}

// While a recipe plays in slices: a loading bar over the game, which takes the presses meant
// for the planet behind it.
class RecipeLoadingScreen : public Component {
public:
    Ref<StrikeHistory> history;

    // Compares what should be shown with what is: the screen is built on the first frame that
    // finds the history loading and destroyed on the first that does not. A history that has gone
    // counts as not loading, so the screen cannot stay behind.
    void update() override {
        const StrikeHistory* h = history.get();
        const bool loading = h && h->loading();
        GameObject* shown = screen_.get();
        if (loading && !shown) {
            // The progress callback gets its own Ref instead of this component's member, so it
            // does not depend on the component. With the history gone it reports 1, a full bar.
            Ref<StrikeHistory> ref = history;
            GameObject* canvas = buildLoadingScreen(
                scene(), [ref] { return ref ? ref->loadProgress() : 1.0f; }, "Loading strikes...");
            auto* c = canvas->getComponent<Canvas>();
            c->sortingOrder = 100;
            c->modal = true;
            GameObject* back = scene().createObject("Backdrop", &canvas->transform());
            back->addComponent<RectTransform>()->stretch(0.0f);
            back->addComponent<Image>()->color = {0.05f, 0.06f, 0.1f, 0.85f};
            // The backdrop is created after the loading bar, so it is moved to the front of the
            // child list to be drawn behind it.
            back->transform().setSiblingIndex(0);
            screen_ = canvas;
        } else if (!loading && shown) {
            scene().destroy(shown);
            screen_ = Ref<GameObject>();
        }
    }

private:
    Ref<GameObject> screen_;
};

// Hides "Continue" for good once the player has done something or continued.
class ContinueOffer : public Component {
public:
    Ref<StrikeHistory> history;
    Ref<GameObject> button;

    // Import or a start-up recipe withdraws the offer too, since either makes the history load. A
    // refusal because of a locked planet does neither of the things tested here, so the button
    // stays for another try.
    void update() override {
        const StrikeHistory* h = history.get();
        GameObject* b = button.get();
        if (b && b->activeSelf() && (!h || h->actions() > 0 || h->loading())) b->setActive(false);
    }
};

// A long pause between two actions plays back as this much at most, so a replay never idles.
constexpr float kLongestGap = 1.5f;

// The rewind panel: its slider shows the planet after the first k actions, Play runs the
// actions after the slider's place forward at the pace they were made.
class HistoryPanel : public Component {
public:
    Ref<StrikeHistory> history;
    Ref<Slider> slider;
    Ref<Text> count;

    bool isOpen() const { return gameObject().activeSelf(); }
    bool playing() const { return playing_; }
    // Syncs at once so that the panel does not open with the slider and count it had when it was
    // closed.
    void open() {
        if (auto* frame = gameObject().getComponent<Panel>()) frame->open();
        sync();
    }
    // Stops the playback too, so opening the panel again does not resume it. The planet stays at
    // the action reached.
    void close() {
        playing_ = false;
        gameObject().setActive(false);
    }
    // Called by the slider. While sync() writes to the slider, syncing_ is set, so a change it
    // causes is not mistaken for the player's hand, which would stop the playback. A real drag
    // does stop it, and the final sync() shows the place the history actually took.
    void seek(float value) {
        if (syncing_) return;
        playing_ = false;
        if (StrikeHistory* h = history.get()) h->seek(static_cast<size_t>(value));
        sync();
    }
    // At 5 of 5 this rewinds to 0 and plays everything; at 2 of 5 it goes on with the third
    // action. With no actions the position equals the count even after the rewind, so playing_
    // stays false.
    void play() {
        StrikeHistory* h = history.get();
        if (!h) return;
        if (h->position() >= h->actions()) h->seek(0);  // from the start once at the end
        playing_ = h->position() < h->actions();
        waited_ = 0.0f;
        sync();
    }

    void update() override {
        StrikeHistory* h = history.get();
        if (playing_ && h) {
            // At most one action a frame: the pace is the recorded one or the frame rate.
            waited_ += Time::deltaTime();
            // A recorded gap of 0.4 seconds is kept, while one of 20 is cut to 1.5. The wait then
            // restarts from zero, so time beyond the gap is not carried over to the next action.
            if (waited_ >= std::min(h->gapBefore(h->position()), kLongestGap)) {
                waited_ = 0.0f;
                h->seek(h->position() + 1);
            }
            // Tested after the step, so playback ends in the same frame as the last action.
            if (h->position() >= h->actions()) playing_ = false;
        }
        // Done whether playing or not, so undo, redo and new strikes show in an open panel as
        // well.
        sync();
    }

private:
    // Copies the history's state to the slider and the count, never the other way.
    void sync() {
        const StrikeHistory* h = history.get();
        Slider* s = slider.get();
        if (!h || !s) return;
        syncing_ = true;
        // Set before the value, so that a position beyond the old maximum fits. With no actions
        // the maximum is still 1, which keeps the slider's range from being empty, and the next
        // line makes it unresponsive.
        s->maxValue = static_cast<float>(std::max<size_t>(h->actions(), 1));
        s->interactable = h->actions() > 0;
        s->setValueWithoutNotify(static_cast<float>(h->position()));
        syncing_ = false;
        if (Text* t = count.get()) {
            t->text = std::to_string(h->position()) + " / " + std::to_string(h->actions());
        }
    }

    bool playing_ = false;
    bool syncing_ = false;
    float waited_ = 0.0f;
};

// At the bottom, over the tool bar's edge rather than the planet it shows.
HistoryPanel* buildHistoryPanel(Scene& scene, Transform* canvas, Ref<StrikeHistory> history) {
    PanelDef def;
    def.name = "HistoryPanel";
    def.title = "History";
    def.titleSize = 20.0f;
    def.width = 360.0f;
    def.headerHeight = 56.0f;
    def.closeWidth = 120.0f;
    def.closeFontSize = 18.0f;
    def.leastRows = 100.0f;
    def.placement = PanelDef::Placement::Bottom;
    def.color = kPanel;
    Panel* frame = Panel::create(scene, canvas, def);
    GameObject* o = &frame->gameObject();
    auto* panel = o->addComponent<HistoryPanel>();
    panel->history = history;
    Ref<HistoryPanel> ref(panel);
    // The frame's own close button is sent through HistoryPanel::close(), so closing that way also
    // ends the playback.
    frame->onClose = [ref] {
        if (HistoryPanel* p = ref.get()) p->close();
    };

    GameObject* sliderRow = frame->addRow(48.0f);
    GameObject* sliderObject = scene.createObject("History slider", &sliderRow->transform());
    frame->placeInRow(*sliderRow, *sliderObject);
    auto* slider = sliderObject->addComponent<Slider>();
    // One step of the slider is one action, and the value handed to seek() is whole before it is
    // cast to a count.
    slider->wholeNumbers = true;
    slider->step = 1.0f;
    slider->onValueChanged.push_back([ref](float v) {
        if (HistoryPanel* p = ref.get()) p->seek(v);
    });
    panel->slider = Ref<Slider>(slider);

    GameObject* playRow = frame->addRow(48.0f);
    GameObject* countObject = scene.createObject("Count", &playRow->transform());
    frame->placeInRow(*playRow, *countObject, 0, 2);
    auto* count = countObject->addComponent<Text>();
    count->fontSize = 16.0f;
    count->alignment = TextAnchor::MiddleCenter;
    count->color = kLabel;
    panel->count = Ref<Text>(count);
    Button* play = uikit::button(scene, playRow, "Play", "Play", {140.0f, 48.0f}, {0.0f, 0.0f},
                                 [ref] {
                                     if (HistoryPanel* p = ref.get()) p->play();
                                 },
                                 {0.5f, 0.5f}, {uikit::kControl, 18.0f});
    frame->placeInRow(*playRow, play->gameObject(), 1, 2);
    return panel;
}

}  // namespace

// A scene without the panel gives the default state, so callers need not check for it.
HistoryPanelState historyPanelState(const Scene& scene) {
    HistoryPanelState state;
    const GameObject* o = scene.find("HistoryPanel", true);
    const HistoryPanel* panel = o ? o->getComponent<HistoryPanel>() : nullptr;
    if (!panel) return state;
    state.open = panel->isOpen();
    state.playing = panel->playing();
    if (const Slider* s = panel->slider.get()) state.slider = static_cast<int>(s->value());
    return state;
}

// Loads, checks the lock, then plays, and stops at the first refusal. locked is cleared at the
// start, so it is true only when the lock was the reason. The messages for a locked planet and a
// refused playback begin with the path and ": "; the Continue button relies on this when it cuts
// the path off.
bool continueFrom(StrikeHistory& history, SInitializer& initializer, const std::string& path,
                  std::string& error, bool* locked) {
    if (locked) *locked = false;
    std::optional<StrikeRecipe> recipe = StrikeRecipe::load(path, error);
    if (!recipe) return false;
    if (!planetUnlocked(history.scene(), recipe->planet)) {
        // The advertisement that unlocks is the menu's; the recipe does not go round it.
        error = path + ": " + planetName(recipe->planet) +
                " is locked; unlock it in the planet menu first";
        if (locked) *locked = true;
        return false;
    }
    if (!playOn(history, initializer, std::make_shared<const StrikeRecipe>(std::move(*recipe)),
                error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string historyNotice(const Scene& scene) {
    const GameObject* o = scene.find("HistoryNotice", true);
    const HistoryNotice* n = o ? o->getComponent<HistoryNotice>() : nullptr;
    return n ? n->shown() : std::string();
}

// Has to be called before the RecipeStarter's first update, which is its only one. A second call
// before then replaces the first recipe.
void setStartupRecipe(StrikeRecipe recipe) {
    startupRecipe() = std::move(recipe);
}

// Export and Import share this one file, so Import reads what was last exported. Without a data
// directory the path is empty and Export does nothing.
std::string recipeExchangePath() {
    const std::string dir = Paths::dataDir();
    return dir.empty() ? std::string() : dir + "/exported.recipe";
}

// Call it once the canvas and the settings panel exist, since both are found by name. Without a
// canvas the history still works and has its save path, but no controls, notice or start-up
// recipe. Without an initializer there is no start-up recipe and no Continue, and Import does
// nothing.
StrikeHistory* addStrikeHistory(Scene& scene, SInitializer* initializer,
                                const std::string& savePath) {
    auto* history = scene.createObject("StrikeHistory")->addComponent<StrikeHistory>();
    history->setSavePath(savePath);
    GameObject* canvas = scene.find("Canvas");
    if (!canvas) return history;
    // After the lab button of the top row, clear of the planet stepping on the right.
    Ref<StrikeHistory> ref(history);
    textButton(scene, &canvas->transform(), "Undo", {462.0f, -12.0f}, [ref] {
        if (StrikeHistory* h = ref.get()) h->undo();
    });
    textButton(scene, &canvas->transform(), "Redo", {572.0f, -12.0f}, [ref] {
        if (StrikeHistory* h = ref.get()) h->redo();
    });
    HistoryPanel* panel = buildHistoryPanel(scene, &canvas->transform(), ref);
    buildNotice(scene, &canvas->transform());
    history->gameObject().addComponent<RecipeLoadingScreen>()->history = ref;
    Ref<HistoryPanel> panelRef(panel);
    GameObject* historyButton =
        textButton(scene, &canvas->transform(), "History", {682.0f, -68.0f}, [&scene, panelRef] {
            HistoryPanel* p = panelRef.get();
            if (!p) return;
            // The panel takes the settings panel's place rather than opening under it.
            if (MenuPanels* menus = scene.findObjectOfType<MenuPanels>()) menus->closeAll();
            p->isOpen() ? p->close() : p->open();
        });
    Ref<SInitializer> initRef(initializer);
    if (initializer) {
        auto* starter = history->gameObject().addComponent<RecipeStarter>();
        starter->history = ref;
        starter->initializer = initRef;
    }
    GameObject* exportButton =
        textButton(scene, &canvas->transform(), "Export", {462.0f, -68.0f}, [ref] {
            const StrikeHistory* h = ref.get();
            const std::string path = recipeExchangePath();
            if (!h || path.empty()) return;
            // The planet comes from the history, but the quality is the one in force at the moment
            // of export.
            const std::string text =
                StrikeRecipe::of(h->record(), h->savedPlanet(), GameInstance::getInstance().quality)
                    .write();
            std::string error;
            if (Files::writeAtomically(path, text, &error)) {
                Log::info("strike recipe written to " + path);
            } else {
                Log::warning("the strike recipe was not written (" + error + ")");
            }
        });
    GameObject* importButton =
        textButton(scene, &canvas->transform(), "Import", {572.0f, -68.0f}, [&scene, ref, initRef] {
            StrikeHistory* h = ref.get();
            SInitializer* i = initRef.get();
            if (!h || !i) return;
            std::string error;
            // The lock flag is not asked for, because Import stays available after any refusal.
            // The reason goes to the log and to the player.
            if (!continueFrom(*h, *i, recipeExchangePath(), error)) {
                Log::warning("the strike recipe was refused: " + error);
                tell(scene, "Import refused: " + error);
            }
        });
    // Export and Import are occasional: they live in the settings panel, not the top row.
    if (GameObject* settings = scene.find("SettingsPanel", true)) {
        addSettingsRow(*settings, *exportButton, *importButton);
        // The top row has no room left on small screens; the panel opener joins these, beside
        // Quit where the settings offer it.
        GameObject* quit = scene.find("Quit", true);
        // Quit joins the row only if it is already a direct child of the settings panel; a button
        // of that name elsewhere is left where it is.
        if (quit && quit->transform().parent() == &settings->transform()) {
            addSettingsRow(*settings, *historyButton, *quit);
        } else {
            addSettingsRow(*settings, *historyButton);
        }
    }
    if (!initializer) return history;
    const SavedHistory saved = SavedHistory::inspect(history->savePath());
    // Shown even when there is nothing to continue, so the player learns of a trouble with the
    // saved file.
    if (!saved.notice.empty()) tell(scene, saved.notice);
    // The offer needs a ready file and the setting not to be "0"; a setting that was never stored
    // counts as "1".
    if (!saved.ready || Services::settings().getString("offer_continue", "1") == "0") {
        return history;
    }
    Ref<SInitializer> init(initializer);
    // The callback has to hide a button that does not exist yet when the callback is made. Both
    // sides share this holder, which is filled just after; a Ref copied into the callback now
    // would stay empty.
    auto resumeRef = std::make_shared<Ref<GameObject>>();
    GameObject* resume = textButton(
        scene, &canvas->transform(), "Continue", {682.0f, -12.0f}, [&scene, ref, init, resumeRef] {
            StrikeHistory* h = ref.get();
            SInitializer* i = init.get();
            if (!h || !i) return;
            std::string error;
            bool locked = false;
            // On success the button is left alone here: ContinueOffer hides it when it sees the
            // history loading or holding actions.
            if (continueFrom(*h, *i, h->savePath(), error, &locked)) return;
            Log::warning("cannot continue: " + error);
            if (locked) {
                // Offered again once the menu has unlocked the planet.
                tell(scene, error.substr(h->savePath().size() + 2));
                return;
            }
            // Any refusal other than a lock ends the offer: the file is handed to setAside(), its
            // notice is shown, and the button is hidden.
            tell(scene, SavedHistory::setAside(h->savePath(), error).notice);
            if (GameObject* b = resumeRef->get()) b->setActive(false);
        });
    *resumeRef = Ref<GameObject>(resume);
    resume->getComponent<RectTransform>()->sizeDelta = {130.0f, 48.0f};
    auto* offer = resume->addComponent<ContinueOffer>();
    offer->history = ref;
    offer->button = resume;
    return history;
}

}  // namespace orbiclast
