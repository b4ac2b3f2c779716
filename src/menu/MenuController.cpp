#include "menu/MenuController.h"

#include <cctype>

#include "audio/SoundEffects.h"
#include "menu/JsonHelper.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

namespace orbiclast {

MenuController::StoredPlanets MenuController::readAllowedPlanets(std::string_view text) {
    StoredPlanets out;
    JsonParseResult parsed = Json::parseHugeNumbersAsNull(text, ALLOWED_PLANETS_KEY);
    if (!parsed) {
        out.problem = "it is not JSON (" + parsed.error().substr(0, 200) + ")";
        return out;
    }
    const nlohmann::json& document = parsed.document();
    if (!document.is_array()) {
        out.problem = std::string("it is a JSON ") + document.type_name() + ", not an array";
        return out;
    }
    size_t ignored = 0;
    for (const nlohmann::json& element : document) {
        const bool valid = element.is_number_integer() && element.get<long long>() >= 0 &&
                           element.get<long long>() < kPlanetCount;
        if (valid) {
            out.ids.insert(element.get<int>());
        } else {
            ++ignored;
        }
    }
    if (ignored > 0) {
        out.problem = std::to_string(ignored) + " of its " + std::to_string(document.size()) +
                      " entries are not planet ids 0 to " + std::to_string(kPlanetCount - 1);
    }
    return out;
}

std::string MenuController::featureName(int featureNumber) {
    switch (featureNumber) {
        case 1:
            return "Terraform";
        case 2:
            return "Country Wars";
        case 3:
            return "Planet Wars";
        default:
            return std::to_string(featureNumber);
    }
}

void MenuController::start() {
    soundEffects_ = SoundEffects::Instance();
    const std::string stored = Services::settings().getString(ALLOWED_PLANETS_KEY);
    if (!stored.empty()) {
        StoredPlanets read = readAllowedPlanets(stored);
        if (!read.problem.empty()) {
            Log::warning(std::string("the stored ") + ALLOWED_PLANETS_KEY + " value is damaged: " +
                         read.problem + "; keeping the " + std::to_string(read.ids.size()) +
                         " valid planet ids, the stored text stays until the next unlock or reset");
        }
        allowedPlanets = std::move(read.ids);
    }
    allowedPlanets.insert(GameInstance::kEarthIndex);
    drawSubMenu();
    setQualityText();
}

void MenuController::update() {
    if (planetIdToAllowAsync != -1) {
        addAllowedPlanet(planetIdToAllowAsync);
        planetIdToAllowAsync = -1;
    }
}

void MenuController::drawSubMenu() {
    GameObject* parent = subMenuParent.get();
    if (!parent) return;
    for (Transform* child : parent->transform().children()) scene().destroy(&child->gameObject());
    buttons_.clear();
    if (!menuPlanet) return;
    // The buttons may outlive this component for a frame; their clicks check it is alive.
    const Ref<MenuController> self(this);
    int c = 0;
    float y = 250.0f;
    for (const int planetId : menuPlanetIds) {
        GameObject* button = scene().instantiate(*menuPlanet);
        button->transform().setParent(&parent->transform(), false);
        button->setName("Planet " + std::to_string(planetId));
        if (c % 4 == 0) {
            c = 0;
            y -= 100.0f;
        }
        button->transform().setLocalPosition({(static_cast<float>(c) - 1.5f) * 100.0f, y, 0.0f});
        ++c;

        const auto images = button->getComponentsInChildren<RawImage>(true);
        const auto index = static_cast<size_t>(planetId);
        if (!images.empty() && index < menuPlanetTextures.size()) {
            images[0]->texture = menuPlanetTextures[index];
        }
        if (Text* name = button->getComponentInChildren<Text>(true)) {
            name->text = std::string(GameInstance::planetNames[index]);
        }
        const bool unlocked =
            planetId == GameInstance::kEarthIndex || allowedPlanets.contains(planetId);
        if (Button* b = button->getComponentInChildren<Button>(true)) {
            if (unlocked) {
                b->onClick.addListener([self, planetId] {
                    if (MenuController* menu = self.get()) menu->switchPlanet(planetId);
                });
            } else {
                b->onClick.addListener([self, planetId] {
                    if (MenuController* menu = self.get()) menu->triggerPlanetUnlock(planetId);
                });
            }
        }
        if (unlocked && images.size() > 1) images[1]->gameObject().setActive(false);
        buttons_.push_back({planetId, !unlocked, button});
    }
}

void MenuController::switchPlanet(int planetId) {
    close();
    if (loadPlanet) loadPlanet(planetId);
}

void MenuController::triggerPlanetUnlock(int planetId) {
    close();
    if (showUnlockVideo) showUnlockVideo(planetId);
}

void MenuController::addAllowedPlanetAsync(int id) {
    planetIdToAllowAsync = id;
}

void MenuController::addAllowedPlanet(int id) {
    allowedPlanets.insert(id);
    SettingsStore& store = Services::settings();
    store.setString(ALLOWED_PLANETS_KEY, JsonHelper::SerializeObject(allowedPlanets));
    store.save();
    drawSubMenu();
    const std::string name = id >= 0 && id < kPlanetCount
                                 ? std::string(GameInstance::planetNames[static_cast<size_t>(id)])
                                 : std::to_string(id);
    Services::analytics().customEvent("Planet Unlocked", {{"Planet ", name}});
}

void MenuController::openOrClose() {
    GameObject* parent = subMenuParent.get();
    if (opened) {
        if (parent) parent->setActive(false);
    } else {
        if (parent) parent->setActive(true);
        Services::analytics().customEvent("Sub Menu Opened");
    }
    opened = !opened;
}

void MenuController::close() {
    if (GameObject* parent = subMenuParent.get()) parent->setActive(false);
    opened = false;
}

void MenuController::resetPlanets() {
    allowedPlanets.clear();
    SettingsStore& store = Services::settings();
    store.deleteKey(ALLOWED_PLANETS_KEY);
    store.save();
    drawSubMenu();
}

void MenuController::openRoadmapPanel() {
    if (GameObject* panel = RaodmapPanel.get()) panel->setActive(true);
    if (SoundEffects* sounds = soundEffects_.get()) sounds->playSelectWeapon();
}

void MenuController::voteForFeature(int featureNumber) {
    Services::analytics().customEvent("Feature Voted",
                                      {{"Feature Voted", featureName(featureNumber)}});
    if (SoundEffects* sounds = soundEffects_.get()) sounds->playSelectWeapon();
}

void MenuController::closeRoadmapPanel() {
    if (GameObject* panel = RaodmapPanel.get()) panel->setActive(false);
}

void MenuController::openCloseSettingsPanel() {
    if (GameObject* panel = settingsPanel.get()) panel->setActive(!panel->activeSelf());
}

bool MenuController::roadmapVisible() const {
    const GameObject* panel = RaodmapPanel.get();
    return panel && panel->activeSelf();
}

bool MenuController::settingsVisible() const {
    const GameObject* panel = settingsPanel.get();
    return panel && panel->activeSelf();
}

void MenuController::setQualityText() {
    Text* label = qualityText.get();
    if (!label) return;
    std::string quality = gameInstance.quality;
    for (char& ch : quality) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    label->text = "Quality: " + quality;
}

}  // namespace orbiclast
