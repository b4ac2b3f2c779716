#include "scenes/GameScene.h"

#include <cstdlib>

#include "ads/AdsInitializer.h"
#include "ads/InterstitialAds.h"
#include "ads/RewardedVideoAds.h"
#include "assets/GameAssets.h"
#include "assets/GameRegistry.h"
#include "assets/Shapes.h"
#include "camera/CameraShake.h"
#include "camera/SCameraControl.h"
#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "menu/MenuController.h"
#include "planet/DamagedGround.h"
#include "planet/Decorations.h"
#include "planet/EarthNightLights.h"
#include "planet/SAtmosphere.h"
#include "planet/SPlanetRenderer.h"
#include "planet/SatelliteLook.h"
#include "platform/Camera.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/SphereCollider.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Text.h"
#include "scenes/DamageCamera.h"
#include "scenes/GameTools.h"
#include "scenes/ProcgenScenes.h"
#include "scenes/SoundObjects.h"
#include "session/SInitializer.h"
#include "state/planets/PlanetList.h"
#include "tools/EffectsController.h"
#include "ui/AdOverlay.h"
#include "ui/CountryPanel.h"
#include "ui/GameUi.h"
#include "ui/HistoryUi.h"
#include "ui/MenuUi.h"
#include "ui/TopBar.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

GameObject* meshObject(Scene& scene, const std::string& name, Transform* parent, MeshRef mesh,
                       MaterialRef material) {
    GameObject* o = scene.createObject(name, parent);
    o->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o->addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
    return o;
}

MaterialRef texturedMaterial(const std::string& shader, std::shared_ptr<Texture> texture,
                             glm::vec4 color = glm::vec4(1.0f)) {
    auto m = std::make_shared<Material>(shader);
    m->setMainTexture(std::move(texture));
    m->setColor(color);
    return m;
}

// A craft for planets without a moon, inside the satellite's sphere: a foil-wrapped body
// between two wings of solar cells, off until the satellite's look shows it.
GameObject* buildProbe(Scene& scene, Transform& satellite) {
    GameObject* probe = scene.createObject("Probe", &satellite);
    // The wings tilted about their long axis, so the orbit never shows them edge-on only.
    probe->transform().setLocalEulerAngles({55.0f, 0.0f, 0.0f});
    auto foil = texturedMaterial("Standard", nullptr, {0.7f, 0.55f, 0.26f, 1.0f});
    foil->setFloat("_Glossiness", 0.4f);
    meshObject(scene, "ProbeBody", &probe->transform(), Shapes::box({0.7f, 0.6f, 0.9f}), foil);
    auto cells = texturedMaterial("Standard", nullptr, {0.16f, 0.24f, 0.5f, 1.0f});
    cells->setFloat("_Glossiness", 0.8f);
    const MeshRef wing = Shapes::box({1.15f, 0.05f, 0.6f});
    for (const float side : {-1.0f, 1.0f}) {
        GameObject* panel = meshObject(scene, side < 0.0f ? "ProbePanelLeft" : "ProbePanelRight",
                                       &probe->transform(), wing, cells);
        panel->transform().setLocalPosition({side * 1.0f, 0.0f, 0.0f});
    }
    probe->setActive(false);
    return probe;
}

// Puts every top control on the game canvas with its look, builds the panels the list builds,
// and makes every panel keep clear of the top controls and the tool bar (the share dialog and
// the advertisement cover the screen on canvases of their own).
void assembleTopBar(Scene& scene) {
    GameObject* canvas = scene.find("Canvas");
    if (!canvas) return;
    std::vector<Ref<GameObject>> bars;
    for (const TopControl& entry : topControls()) {
        if (entry.build) entry.build(scene, canvas->transform());
        GameObject* control = scene.find(std::string(entry.name));
        if (!control) continue;
        if (control->transform().parent() != &canvas->transform()) {
            control->transform().setParent(&canvas->transform(), false);
        }
        if (auto* image = control->getComponent<Image>()) image->color = uikit::kHudButton.color;
        for (Text* text : control->getComponentsInChildren<Text>(true)) {
            text->fontSize = uikit::kHudButton.fontSize;
        }
        bars.emplace_back(control);
    }
    if (GameObject* name = scene.find("PlanetName")) {
        name->transform().setParent(&canvas->transform(), false);
        for (Text* text : name->getComponentsInChildren<Text>(true)) text->fontSize = 18.0f;
    }
    MoreMenu* more = buildMoreMenu(scene, canvas->transform());
    bars.emplace_back(&more->gameObject());
    // Choosing a control in More's menu closes the menu.
    Ref<MoreMenu> moreRef(more);
    for (const TopControl& entry : topControls()) {
        GameObject* control = scene.find(std::string(entry.name));
        auto* button = control ? control->getComponent<Button>() : nullptr;
        if (!button) continue;
        button->onClick.addListener([moreRef] {
            if (MoreMenu* m = moreRef.get()) m->setOpen(false);
        });
    }
    bars.emplace_back(scene.find("ToolBar"));
    for (Panel* panel : scene.findObjectsOfType<Panel>(true)) {
        const Transform* parent = panel->gameObject().transform().parent();
        if (parent && parent->gameObject().getComponent<Panel>()) continue;    // inside another
        if (parent && parent->gameObject().name() == "ShareDialog") continue;  // covers all
        if (!panel->keepClearOf.empty()) continue;  // already kept among its own controls
        panel->keepClearOf = bars;
    }
}

}  // namespace

void buildGameScene(Scene& scene, const GameAssets& assets, const std::string& historyPath) {
    registerGameShadersAndLayers();
    GameObject* world = scene.createObject("World");
    Transform* root = &world->transform();

    // Camera pivot at the planet's centre; the camera sits on its negative depth axis.
    GameObject* pivot = scene.createObject("CameraPivot", root);
    auto* cameraControl = pivot->addComponent<SCameraControl>();
    // Sunlight from the upper left and a little behind the camera's first place: the face in
    // view at the start is mostly day, the terminator crosses the disc's right side, and an
    // orbit brings the night side and its lights into view.
    GameObject* sun = scene.createObject("Sun", root);
    sun->transform().lookAt({0.72f, -0.25f, 0.65f});
    sun->addComponent<Light>()->intensity = 1.15f;
    GameObject* cameraObject = scene.createObject("Main Camera", &pivot->transform());
    cameraObject->setTag(Camera::kMainCameraTag);
    cameraObject->transform().setLocalPosition({0.27f, 0.0f, -4.5f});
    CameraDef cameraDef;
    cameraDef.fieldOfView = 60.0f;
    cameraDef.nearClipPlane = 0.1f;
    cameraDef.farClipPlane = 200.0f;
    // The bomb starts this far below the view centre (in spawn-place units).
    cameraDef.orthographicSize = 1.0f;
    cameraDef.cullingMask =
        ~(Layers::mask(EffectsController::kDeformationLayer) | Layers::mask(Layers::kUi));
    cameraObject->addComponent<Camera>(cameraDef);
    cameraObject->addComponent<CameraShake>();
    // Spawn place of missiles and beams: (0, -0.3, -1) under this object lands one unit in
    // front of the camera, a little below the centre of the view.
    GameObject* spawn = scene.createObject("planetParent", &cameraObject->transform());
    spawn->transform().setLocalPosition({0.0f, -0.15f, 2.0f});

    // The planet under its quality parent. It starts with the low mesh and the parent's
    // starting orientation; the start-up switch to "high" turns both.
    GameObject* planetParent = scene.createObject("PlanetParent", root);
    auto planetMaterial = std::make_shared<Material>("Planet");
    GameObject* planet = meshObject(scene, "SPlanet", &planetParent->transform(),
                                    assets.lowQualityMesh, planetMaterial);
    planet->setTag("hole_maker");
    planet->transform().setLocalScale({2.0f, 2.0f, 2.0f});
    planet->addComponent<MeshCollider>(assets.lowQualityMesh);
    // The country component starts before the initializer, whose start-up reload uses it.
    planet->addComponent<CountryFinder>()->mapRoot = world;
    auto* planetRenderer = planet->addComponent<SPlanetRenderer>();
    planetRenderer->planetTextures.assign(assets.planetTextures.begin(),
                                          assets.planetTextures.end());
    planetRenderer->lowQualityMesh = assets.lowQualityMesh;
    planetRenderer->highQualityMesh = assets.highQualityMesh;
    planet->addComponent<MakeHole>()->baseMesh = assets.lowQualityMesh;
    planet->addComponent<DamagedGround>();
    auto* night = planet->addComponent<EarthNightLights>();
    night->lights = assets.earthNightLights;
    night->countryIds = assets.earthCountryIds;
    night->planetRenderer = planet->getComponent<MeshRenderer>();
    night->countries = planet->getComponent<CountryFinder>();

    auto ringMaterial = texturedMaterial("Ring", assets.ring);
    // The annulus holds both windings: the ring shader shades one and blends as both. The one
    // facing away is culled before any of its pixels are shaded.
    ringMaterial->setFloat("_BothWindings", 1.0f);
    ringMaterial->renderState().cull = CullMode::Back;
    GameObject* ring = meshObject(scene, "Ring", &planet->transform(),
                                  Shapes::annulus(1.24f, 2.27f, 160), ringMaterial);
    // Tilted about both horizontal axes: the parent's quality turn swaps which one faces the view.
    ring->transform().setLocalEulerAngles({-18.0f, 0.0f, -18.0f});
    ring->setActive(false);
    // The shell's look (weather, veil, haze or nothing) is the planet renderer's; its shader
    // reads the cover map by direction, so any sphere mesh it is handed draws the same.
    GameObject* clouds =
        meshObject(scene, "Clouds", &planet->transform(), Shapes::sphere(1.0f, 64, 32),
                   SPlanetRenderer::cloudMaterial(assets.clouds));
    clouds->transform().setLocalScale(glm::vec3(SPlanetRenderer::kCloudShellScale));
    clouds->addComponent<rotator>()->factor = {0.0f, 0.01f, 0.0f};
    clouds->addComponent<PlanetHole>();

    auto atmosphereMaterial = std::make_shared<Material>("Atmosphere");
    GameObject* atmosphere = meshObject(scene, "Atmosphere", &planetParent->transform(),
                                        Shapes::sphere(2.12f, 48, 24), atmosphereMaterial);
    planet->addComponent<SAtmosphere>()->atmoshpere = atmosphere;

    // Damage markers live in the plane z = 0, seen only by the damage camera.
    GameObject* markers = scene.createObject("DamagePrefabParent", root);
    markers->setTag("DamagePrefabParent");
    markers->setLayer(EffectsController::kDeformationLayer);
    DamageCamera::create(scene, DamageCamera::Def{}, root);

    // The background scene mode's sphere, in the sky planet's texture, off at start.
    auto skyMaterial = texturedMaterial("Unlit/Texture", assets.planetTextures[PlanetList::kSky],
                                        {0.25f, 0.3f, 0.45f, 1});
    GameObject* bgSphere = meshObject(scene, "BackgroundSphere", root,
                                      Shapes::sphere(40.0f, 48, 24, true), skyMaterial);
    bgSphere->setActive(false);

    // A small satellite on a slow orbit, dressed as the planet's moon or as a probe; presses on
    // it count as strikes.
    GameObject* orbit = scene.createObject("SatelliteOrbit", root);
    orbit->transform().setLocalEulerAngles({8.0f, 0.0f, 12.0f});
    orbit->addComponent<rotator>()->factor = {0.0f, 0.12f, 0.0f};
    GameObject* satellite =
        meshObject(scene, "multiplier satellite", &orbit->transform(), Shapes::sphere(1.0f, 16, 8),
                   texturedMaterial("Standard", assets.planetTextures[PlanetList::kMoon]));
    satellite->transform().setLocalPosition({2.9f, 0.0f, 0.0f});
    satellite->transform().setLocalScale({0.14f, 0.14f, 0.14f});
    satellite->addComponent<SphereCollider>()->radius = 1.0f;
    auto* satelliteLook = satellite->addComponent<SatelliteLook>();
    satelliteLook->rock = assets.planetTextures[PlanetList::kMoon];
    satelliteLook->probe = buildProbe(scene, satellite->transform());

    addSoundObjects(scene, assets.sounds);

    GameObject* systems = scene.createObject("Systems", root);
    auto* interstitials = systems->addComponent<InterstitialAds>();
    auto* menu = systems->addComponent<MenuController>();
    auto* initializer = systems->addComponent<SInitializer>();
    initializer->planetRenderer = planetRenderer;
    initializer->dmgParent = markers;
    initializer->interstitialAds = interstitials;
    initializer->menuContoller = menu;
    initializer->bgSphere = bgSphere;
    initializer->cameraControl = cameraControl;
    auto* rewarded = systems->addComponent<RewardedVideoAds>();
    rewarded->menuController = menu;
    rewarded->loadPlanetNextFrame = [loader = Ref<SInitializer>(initializer)](int planetId) {
        if (SInitializer* init = loader.get()) init->reloadPlanetAsync(planetId);
    };
    auto* adsInitializer = systems->addComponent<AdsInitializer>();
    adsInitializer->rewardedVideoAds = rewarded;
    adsInitializer->interstitialAds = interstitials;
    buildMenuUi(scene, assets, *menu, *initializer, *rewarded);
    buildAdOverlay(scene, assets, systems);

    GameToolRefs toolRefs;
    toolRefs.planet = planet;
    toolRefs.spawn = spawn;
    toolRefs.markers = markers;
    toolRefs.satellite = satellite;
    GameUiRefs ui;
    ui.tools = addGameTools(scene, assets, toolRefs);
    ui.initializer = initializer;
    ui.menu = menu;
    buildGameUi(scene, assets, ui);
    if (GameObject* canvas = scene.find("Canvas")) {
        addCountryMapAndBoard(scene, *planet->getComponent<CountryFinder>(), canvas->transform());
    }
    addLabMenu(scene);
    addStrikeHistory(scene, initializer, historyPath);
    assembleTopBar(scene);
}

void registerScenes(const std::string& historyPath) {
    registerGameShadersAndLayers();
    registerProcgenScenes();
    Scene::registerBuilder(kGameSceneName, [historyPath](Scene& scene) {
        const auto& assets = GameContent::assets();
        if (!assets) {
            Log::error("the game scene needs its assets; none were loaded");
            return;
        }
        buildGameScene(scene, *assets, historyPath);
    });
}

}  // namespace orbiclast
