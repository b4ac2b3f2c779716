#include "content/HistoryUi.h"

#include <functional>
#include <optional>
#include <string>

#include "content/MenuUi.h"
#include "platform/Files.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "state/GameInstance.h"
#include "state/Planet.h"
#include "state/SInitializer.h"
#include "state/StrikeHistory.h"
#include "state/StrikeRecipe.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.72f};
constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec2 kSize{100.0f, 48.0f};

GameObject* textButton(Scene& scene, Transform* canvas, const std::string& name, glm::vec2 position,
                       std::function<void()> onClick) {
    GameObject* o = scene.createObject(name, canvas);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 1.0f};
    rt->sizeDelta = kSize;
    rt->setAnchoredPosition(position);
    o->addComponent<Image>()->color = kPanel;
    o->addComponent<Button>()->onClick.addListener(std::move(onClick));
    GameObject* text = scene.createObject("Label", &o->transform());
    text->addComponent<RectTransform>()->stretch(4.0f);
    auto* t = text->addComponent<Text>();
    t->text = name;
    t->fontSize = 18.0f;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kLabel;
    return o;
}

std::optional<StrikeRecipe>& startupRecipe() {
    static std::optional<StrikeRecipe> recipe;
    return recipe;
}

void playOn(StrikeHistory& history, SInitializer& initializer, const StrikeRecipe& recipe) {
    initializer.setQuality(recipe.quality);
    auto planet = std::make_shared<Planet>(0);
    planet->index = recipe.planet;
    GameInstance::getInstance().selectedPlanet = std::move(planet);
    initializer.reload();
    history.play(recipe);
}

// Plays the start-up recipe once the scene has made its own start-up reload.
class RecipeStarter : public Component {
public:
    Ref<StrikeHistory> history;
    Ref<SInitializer> initializer;

    void update() override {
        std::optional<StrikeRecipe>& recipe = startupRecipe();
        if (recipe && history && initializer) {
            playOn(*history, *initializer, *recipe);
            Log::info("strike recipe played: " + std::to_string(recipe->actions.size()) +
                      " actions");
        }
        recipe.reset();
        scene().destroy(this);
    }
};

bool offerContinue(const std::string& path) {
    if (path.empty() || Services::settings().getString("offer_continue", "1") == "0") return false;
    const FileRead read = Files::read(path, StrikeRecipe::kMaxBytes);
    return read.ok;
}

// Hides "Continue" for good once the player has done something or continued.
class ContinueOffer : public Component {
public:
    Ref<StrikeHistory> history;
    Ref<GameObject> button;

    void update() override {
        const StrikeHistory* h = history.get();
        GameObject* b = button.get();
        if (b && b->activeSelf() && (!h || h->actions() > 0)) b->setActive(false);
    }
};

}  // namespace

bool continueFrom(StrikeHistory& history, SInitializer& initializer, const std::string& path,
                  std::string& error) {
    const std::optional<StrikeRecipe> recipe = StrikeRecipe::load(path, error);
    if (!recipe) return false;
    playOn(history, initializer, *recipe);
    return true;
}

void setStartupRecipe(StrikeRecipe recipe) {
    startupRecipe() = std::move(recipe);
}

std::string recipeExchangePath() {
    const std::string dir = Paths::dataDir();
    return dir.empty() ? std::string() : dir + "/exported.recipe";
}

StrikeHistory* addStrikeHistory(Scene& scene, SInitializer* initializer) {
    auto* history = scene.createObject("StrikeHistory")->addComponent<StrikeHistory>();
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
            const std::string text =
                StrikeRecipe::of(*h, h->savedPlanet(), GameInstance::getInstance().quality).write();
            std::string error;
            if (Files::writeAtomically(path, text, &error)) {
                Log::info("strike recipe written to " + path);
            } else {
                Log::warning("the strike recipe was not written (" + error + ")");
            }
        });
    GameObject* importButton =
        textButton(scene, &canvas->transform(), "Import", {572.0f, -68.0f}, [ref, initRef] {
            StrikeHistory* h = ref.get();
            SInitializer* i = initRef.get();
            if (!h || !i) return;
            std::string error;
            if (!continueFrom(*h, *i, recipeExchangePath(), error)) {
                Log::warning("the strike recipe was refused: " + error);
            }
        });
    // Export and Import are occasional: they live in the settings panel, not the top row.
    if (GameObject* settings = scene.find("SettingsPanel", true)) {
        addSettingsRow(*settings, *exportButton, *importButton);
    }
    if (!initializer || !offerContinue(history->savePath)) return history;
    Ref<SInitializer> init(initializer);
    GameObject* resume =
        textButton(scene, &canvas->transform(), "Continue", {682.0f, -12.0f}, [ref, init] {
            StrikeHistory* h = ref.get();
            SInitializer* i = init.get();
            if (!h || !i) return;
            std::string error;
            if (!continueFrom(*h, *i, h->savePath, error)) {
                Log::warning("cannot continue: " + error);
            }
        });
    resume->getComponent<RectTransform>()->sizeDelta = {130.0f, 48.0f};
    auto* offer = resume->addComponent<ContinueOffer>();
    offer->history = ref;
    offer->button = resume;
    return history;
}

}  // namespace orbiclast
