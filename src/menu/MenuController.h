#pragma once

#include <array>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Template.h"
#include "state/GameInstance.h"
#include "state/planets/PlanetList.h"

namespace orbiclast {

class GameObject;
class SoundEffects;
class Text;
class Texture;

// The planet sub-menu, the roadmap and settings panels and the quality label.
//
// The sub-menu holds one button per planet in a four-column grid, rebuilt from `menuPlanet` on
// every change. Earth is always unlocked; the other unlocks persist in the settings store
// under ALLOWED_PLANETS_KEY as a compact JSON array, written and saved at each unlock. An
// unlocked button loads its planet (`loadPlanet`), a locked one asks for a rewarded video
// (`showUnlockVideo`), after which the advertising side hands the planet back through
// `addAllowedPlanetAsync` (applied next frame).
//
// The button template must give, in child order, two RawImages (the picture, then the lock
// mark), a Text (the name) and a Button on its root. Each built button is named "Planet <id>".
//
// A stored value that is not a JSON array of planet ids does not stop the menu: the valid ids
// of an array are kept, anything else is ignored with one warning in the log, and the stored
// text is left alone until the next unlock or reset writes over it.
class MenuController : public Component {
public:
    static constexpr const char* ALLOWED_PLANETS_KEY = "allowed_planets";
    static constexpr int kPlanetCount = PlanetList::kCount;

    Ref<GameObject> subMenuParent;                             // set by the scene
    TemplateRef menuPlanet;                                    // set by the scene
    std::vector<std::shared_ptr<Texture>> menuPlanetTextures;  // by planet index
    Ref<GameObject> RaodmapPanel;                              // set by the scene
    Ref<GameObject> settingsPanel;                             // set by the scene
    Ref<Text> qualityText;                                     // set by the scene
    // What the menu asks of the game above it, with a planet id; set by the scene (the scene
    // initializer loads, the rewarded videos unlock), unset: nothing happens.
    std::function<void(int planetId)> loadPlanet;
    std::function<void(int planetId)> showUnlockVideo;

    bool opened = false;
    std::array<int, kPlanetCount> menuPlanetIds = PlanetList::ids();  // every planet, by id
    GameInstance& gameInstance = GameInstance::getInstance();
    std::set<int> allowedPlanets;
    int planetIdToAllowAsync = -1;

    void start() override;
    void update() override;

    void switchPlanet(int planetId);
    void triggerPlanetUnlock(int planetId);
    void addAllowedPlanetAsync(int id);
    void addAllowedPlanet(int id);
    void openOrClose();
    void close();
    void resetPlanets();
    void openRoadmapPanel();
    void voteForFeature(int featureNumber);
    void closeRoadmapPanel();
    void openCloseSettingsPanel();
    void setQualityText();

    bool roadmapVisible() const;
    bool settingsVisible() const;

    // One built sub-menu button.
    struct MenuButton {
        int planetId = 0;
        bool locked = true;
        Ref<GameObject> object;
    };
    const std::vector<MenuButton>& buttons() const { return buttons_; }

    // Reading of the stored text: the valid ids, and what was wrong with the rest (empty when
    // nothing was).
    struct StoredPlanets {
        std::set<int> ids;
        std::string problem;
    };
    static StoredPlanets readAllowedPlanets(std::string_view text);
    // "Terraform", "Country Wars", "Planet Wars", else the number in decimal.
    static std::string featureName(int featureNumber);

private:
    void drawSubMenu();

    Ref<SoundEffects> soundEffects_;
    std::vector<MenuButton> buttons_;
};

}  // namespace orbiclast
