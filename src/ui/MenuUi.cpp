/*
 * Builds the menu canvas with its buttons and panels, connects them to the menu controller, and
 * keeps scale and layout right while the menu is up. buildMenuUi creates everything once and fills
 * the controller's fields and callbacks. Afterwards MenuCanvasScaler adjusts the canvas factor on
 * its updates, and MenuPanels mirrors the controller's state: the planets panel is shown while the
 * controller says it is open, and the button grid is moved onto the row reserved for it. The
 * buttons go through MenuPanels, which closes the other panels before it opens one.
 */
#include "ui/MenuUi.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ads/RewardedVideoAds.h"
#include "assets/GameAssets.h"
#include "menu/MenuController.h"
#include "platform/Input.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Ui.h"
#include "session/SInitializer.h"
#include "state/ComfortSettings.h"
#include "state/GameInstance.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

using namespace uikit;

// The tallest panel (settings) and the widest, in canvas units, with a margin.
constexpr float kTallestPanel = 720.0f;
// Only scaleFor uses these two limits, so a panel made wider or taller than them could leave a
// small screen.
constexpr float kWidestPanel = 500.0f;
constexpr float kGridHeight = 420.0f;  // four rows of planet buttons

// A padlock on a transparent square.
std::shared_ptr<Texture2D> lockTexture() {
    constexpr int kSize = 32;
    auto texture = std::make_shared<Texture2D>(kSize, kSize);
    const glm::u8vec4 body{240, 190, 60, 255}, rim{30, 24, 10, 255};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // Shapes are tested at pixel centres, hence the half.
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const bool inBody = fx > 5 && fx < 27 && fy > 3 && fy < 18;
            const float r = std::hypot(fx - 16.0f, fy - 18.0f);
            // A ring between radius 6 and 10 around the top edge of the body, cut off below 16.
            // Its lowest two rows overlap the body, so no gap shows between them.
            const bool inShackle = fy >= 16 && r > 6.0f && r < 10.0f;
            const bool inKeyhole = std::hypot(fx - 16.0f, fy - 11.0f) < 2.5f;
            // The body is tested before the shackle, so it wins where both cover a pixel. The
            // keyhole (8.5 to 13.5 in height) lies wholly inside the body and is taken out here to
            // be painted dark below.
            if (inBody && !inKeyhole) {
                texture->setPixel32(x, y, body);
            } else if (inShackle || inKeyhole) {
                texture->setPixel32(x, y, inKeyhole ? rim : glm::u8vec4{200, 200, 210, 255});
            }
        }
    }
    texture->apply();
    return texture;
}

// Makes the template from which the menu's planet buttons are built. The picture and the lock
// don't take pointer hits, so a tap on them reaches the button beneath. The lock texture is
// captured by shared pointer and is therefore shared by all the buttons.
TemplateRef planetButtonTemplate(std::shared_ptr<Texture2D> lock) {
    return makeTemplate("MenuPlanet", [lock](GameObject& root) {
        Scene& scene = root.scene();
        place(&root, {0.5f, 0.5f}, {96.0f, 96.0f}, {0.0f, 0.0f});
        root.addComponent<Image>()->color = kControl;
        root.addComponent<Button>();
        GameObject* picture = scene.createObject("Picture", &root.transform());
        place(picture, {0.5f, 1.0f}, {60.0f, 60.0f}, {0.0f, -4.0f});
        picture->addComponent<RawImage>()->raycastTarget = false;
        GameObject* lockMark = scene.createObject("Lock", &root.transform());
        place(lockMark, {1.0f, 1.0f}, {32.0f, 32.0f}, {-2.0f, -2.0f});
        auto* lockImage = lockMark->addComponent<RawImage>();
        lockImage->texture = lock;
        lockImage->raycastTarget = false;
        GameObject* name = scene.createObject("Name", &root.transform());
        place(name, {0.5f, 0.0f}, {96.0f, 30.0f}, {0.0f, 2.0f});
        auto* text = name->addComponent<Text>();
        text->fontSize = 22.0f;
        text->alignment = TextAnchor::MiddleCenter;
        text->wrap = false;
        text->color = kLabel;
    });
}

// Builds the voting panel: one row per feature and a status text under them. The callbacks keep a
// plain reference to `menu`, so the controller must outlive this panel.
GameObject* buildRoadmapPanel(Scene& scene, GameObject* canvas, MenuController& menu) {
    PanelDef def;
    def.name = "RoadmapPanel";
    def.title = "Vote for the next feature";
    def.titleSize = kFontSize;
    def.width = 460.0f;
    def.closeFontSize = kFontSize;
    Panel* roadmap = Panel::create(scene, &canvas->transform(), def);
    roadmap->onClose = [&menu] { menu.closeRoadmapPanel(); };
    // Under the buttons: this session's votes, and a word that the last one counted.
    GameObject* status = scene.createObject("Votes");
    auto* statusText = status->addComponent<Text>();
    statusText->fontSize = kFontSize;
    statusText->alignment = TextAnchor::MiddleCenter;
    statusText->color = kLabel;
    statusText->text = "Tap a feature to vote for it.";
    // The vote callbacks reach the text through a Ref and skip the message when it is gone; the
    // vote itself has been passed on by then.
    Ref<Text> statusRef(statusText);
    // One array of counts shared by the three callbacks, which keep it alive after this function
    // returns. It starts at zero and isn't saved anywhere here.
    auto votes = std::make_shared<std::array<int, 3>>();
    for (int i = 1; i <= 3; ++i) {
        GameObject* row = roadmap->addRow(kRowHeight);
        Button* vote = button(
            scene, row, "Vote " + std::to_string(i), MenuController::featureName(i),
            {400.0f, kRowHeight}, {0.0f, 0.0f}, [&menu, i, votes, statusRef] {
                menu.voteForFeature(i);
                // Features count from 1 and the array from 0. After two votes for feature 1 and
                // one for feature 3 the last line reads "Your votes: 2 / 0 / 1".
                ++(*votes)[static_cast<size_t>(i - 1)];
                Text* t = statusRef.get();
                if (!t) return;
                t->text = "Vote counted: " + MenuController::featureName(i) + "\nYour votes:";
                for (int f = 1; f <= 3; ++f) {
                    t->text += (f > 1 ? " / " : " ") +
                               std::to_string((*votes)[static_cast<size_t>(f - 1)]);
                }
            });
        roadmap->placeInRow(*row, vote->gameObject());
    }
    roadmap->placeInRow(*roadmap->addRow(72.0f), *status);
    // The counts follow the buttons' order.
    return &roadmap->gameObject();
}

}  // namespace

// The wanted factor is the shorter side over 720 times the player's percentage, limited so that
// the largest panel fits. At 1280x720 and 150 percent the wanted 1.5 is cut to min(2.56, 1.0) =
// 1.0. kMinScale is applied last, so on a very small screen it wins over fitting. Sizes below 1
// count as 1.
float MenuCanvasScaler::scaleFor(int width, int height, int uiScalePercent) {
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float base = std::min(w, h) / 720.0f * static_cast<float>(uiScalePercent) / 100.0f;
    const float fits = std::min(w / kWidestPanel, h / kTallestPanel);
    return std::max(std::min(base, fits), kMinScale);
}

void MenuCanvasScaler::update() {
    Canvas* c = canvas.get();
    if (!c) return;
    // Read afresh on each update, so a resized window or a moved UI scale slider takes effect
    // without any notification.
    const int percent = ComfortSettings::read(Services::settings()).uiScalePercent;
    c->constantScaleFactor = scaleFor(Screen::width(), Screen::height(), percent);
}

void MenuPanels::update() {
    MenuController* m = menu.get();
    if (!m) return;
    // The controller can open or close the grid by itself, so the frame copies its flag here.
    if (GameObject* frame = subMenuFrame.get()) frame->setActive(m->opened);
    followGrid();
    if (Text* name = planetName.get()) {
        const auto& planet = GameInstance::getInstance().selectedPlanet;
        // With no planet selected, or an index outside the name table, the label is left empty.
        const int index = planet ? planet->index : -1;
        name->text = index >= 0 && index < MenuController::kPlanetCount
                         ? std::string(GameInstance::planetNames[static_cast<size_t>(index)])
                         : std::string();
    }
}

// Moves the grid onto the centre of the row kept for it in the planets panel. The grid is a child
// of the canvas and not of the row, so no layout does this. Nothing happens while the row is
// hidden.
void MenuPanels::followGrid() {
    GameObject* grid = subMenu.get();
    GameObject* row = gridRow.get();
    if (!grid || !row || !row->activeInHierarchy()) return;
    const Transform* parent = grid->transform().parent();
    if (!parent) return;
    const UiRect at = Ui::screenRect(*row);
    const UiRect in = Ui::screenRect(parent->gameObject());
    const UiRect local = RectTransform::localRectOf(parent->gameObject());
    // Converts screen pixels to the parent's own units. If a parent 1280 units wide covers 1920
    // pixels, the ratio is 2/3, and a row centre 30 pixels off the parent's centre moves the grid
    // by 20 units.
    const float unitsPerPixel = local.width() / std::max(1.0f, in.width());
    grid->transform().setLocalPosition(
        glm::vec3((at.center() - in.center()) * unitsPerPixel, 0.0f));
    // The panel comes to the front when it opens; the grid is drawn over it, not under its
    // shade.
    const auto& siblings = parent->children();
    // The order is touched only when another sibling has come in front.
    if (!siblings.empty() && siblings.back() != &grid->transform()) {
        grid->transform().setSiblingIndex(static_cast<int>(siblings.size()) - 1);
    }
}

void MenuPanels::lateUpdate() {
    // Follows the row a second time, to catch a move made after this component's own update.
    followGrid();
}

// Shuts whatever is open. The settings call is a toggle, so visibility has to be checked first or
// it would open a closed panel. The reset question is hidden here directly.
void MenuPanels::closeAll() {
    MenuController* m = menu.get();
    if (!m) return;
    if (m->opened) m->close();
    if (m->roadmapVisible()) m->closeRoadmapPanel();
    if (m->settingsVisible()) m->openCloseSettingsPanel();
    if (GameObject* box = confirmReset.get()) box->setActive(false);
}

void MenuPanels::openPlanets() {
    MenuController* m = menu.get();
    if (!m) return;
    // With the grid already open, closeAll would shut it and openOrClose would then open it again,
    // so a second tap on the button could never close it.
    if (!m->opened) {
        closeAll();
    }
    m->openOrClose();
    // Set at once, so the frame doesn't wait for the next update.
    if (GameObject* frame = subMenuFrame.get()) frame->setActive(m->opened);
}

void MenuPanels::openRoadmap() {
    MenuController* m = menu.get();
    if (!m) return;
    // Remembered before closeAll changes it; a tap while the panel is open must only close it.
    const bool wasOpen = m->roadmapVisible();
    closeAll();
    if (!wasOpen) m->openRoadmapPanel();
}

void MenuPanels::openSettings() {
    MenuController* m = menu.get();
    if (!m) return;
    const bool wasOpen = m->settingsVisible();
    closeAll();
    if (!wasOpen) m->openCloseSettingsPanel();
}

void buildMenuUi(Scene& scene, const GameAssets& assets, MenuController& menu,
                 SInitializer& initializer, RewardedVideoAds& rewarded) {
    GameObject* canvasObject = scene.createObject("MenuCanvas");
    canvasObject->setLayer(Layers::kUi);
    auto* canvas = canvasObject->addComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortingOrder = 10;
    // A first factor at 100 percent, until the scaler's update reads the player's setting.
    canvas->constantScaleFactor =
        MenuCanvasScaler::scaleFor(Screen::width(), Screen::height(), 100);
    canvasObject->addComponent<MenuCanvasScaler>()->canvas = canvas;
    auto* panels = canvasObject->addComponent<MenuPanels>();
    panels->menu = &menu;

    // A column of menu buttons down the left edge, clear of the planet in the middle, and the
    // planet's name below it.
    const glm::vec2 topLeft{0.0f, 1.0f};
    // The three buttons are 80 high and set 88 apart, which leaves gaps of 8; the name continues
    // the same spacing at -336.
    button(
        scene, canvasObject, "Planets", "Planets", {150.0f, 80.0f}, {12.0f, -72.0f},
        [panels] { panels->openPlanets(); }, topLeft);
    button(
        scene, canvasObject, "Roadmap", "Roadmap", {150.0f, 80.0f}, {12.0f, -160.0f},
        [panels] { panels->openRoadmap(); }, topLeft);
    button(
        scene, canvasObject, "Settings", "Settings", {150.0f, 80.0f}, {12.0f, -248.0f},
        [panels] { panels->openSettings(); }, topLeft);
    GameObject* nameObject =
        scene.createObject("PlanetName", canvasObject ? &canvasObject->transform() : nullptr);
    place(nameObject, topLeft, {240.0f, 44.0f}, {12.0f, -336.0f});
    auto* name = nameObject->addComponent<Text>();
    name->fontSize = 30.0f;
    name->alignment = TextAnchor::MiddleLeft;
    name->color = kLabel;
    panels->planetName = name;

    // The planet grid: the menu rebuilds its buttons under the sub-menu, which it shows and
    // hides itself; the planets panel keeps the grid's room in its one row and the sub-menu
    // follows that row. Where the grid does not fit beside the bars the panel covers them.
    PanelDef def;
    def.name = "SubMenuFrame";
    def.title = "Choose a planet";
    def.titleSize = kFontSize;
    def.width = 440.0f;
    def.closeFontSize = kFontSize;
    def.leastRows = kGridHeight;
    Panel* planets = Panel::create(scene, &canvasObject->transform(), def);
    // Closing the panel goes through the controller, so its `opened` flag drops too; otherwise the
    // next update would show the frame again.
    planets->onClose = [&menu] { menu.close(); };
    panels->gridRow = planets->addRow(kGridHeight);
    GameObject* subMenu = panel(scene, canvasObject, "SubMenu", {440.0f, kGridHeight});
    // Fully transparent, so that the panel behind the grid provides the background.
    subMenu->getComponent<Image>()->color = glm::vec4(0.0f);
    subMenu->setActive(false);
    panels->subMenu = subMenu;
    GameObject* frame = &planets->gameObject();
    panels->subMenuFrame = frame;

    menu.subMenuParent = subMenu;
    // Held through a Ref: a planet chosen after the initializer is gone does nothing. The video
    // callback below works the same way.
    menu.loadPlanet = [loader = Ref<SInitializer>(&initializer)](int planetId) {
        if (SInitializer* init = loader.get()) init->reloadPlanet(planetId);
    };
    menu.menuPlanet = planetButtonTemplate(lockTexture());
    menu.menuPlanetTextures.assign(assets.menuPictures.begin(), assets.menuPictures.end());
    menu.showUnlockVideo = [ads = Ref<RewardedVideoAds>(&rewarded)](int planetId) {
        if (RewardedVideoAds* video = ads.get()) video->ShowRewardedVideo(planetId);
    };
    menu.RaodmapPanel = buildRoadmapPanel(scene, canvasObject, menu);
    // Also fills the confirmReset field of `panels`, which closeAll uses.
    menu.settingsPanel = buildSettingsPanel(scene, canvasObject, menu, initializer, *panels);
}

}  // namespace orbiclast
