/*
 * Builds four lab scenes around the mesh generators, registers them by name, adds the menu that
 * opens them from the game and reports their state as JSON. Each builder calls stage() first for
 * the light, camera and shared UI, then adds its generator and, in three of the scenes, a lab
 * component that buttons and keys both drive. A lab component passes the player's choice on to its
 * generator and, where it has a status label, refreshes that as well. Keys are read in update(),
 * and the UI is fitted to the screen in lateUpdate(). The mesh and texture helpers at the end
 * supply the Sphere UV and Hit Triangles scenes.
 */
#include "scenes/ProcgenScenes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/geometric.hpp>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "camera/SCameraControl.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/Input.h"
#include "platform/Layers.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/MeshCollider.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/Services.h"
#include "platform/SphereCollider.h"
#include "platform/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "procgen/BasicMeshGenerator.h"
#include "procgen/SPlanetMeshModifier.h"
#include "procgen/SPlanetMeshed.h"
#include "procgen/SphereUvMapHelper.h"
#include "scenes/GameScene.h"
#include "state/ComfortSettings.h"
#include "tools/EffectsController.h"
#include "ui/GameLayout.h"
#include "ui/UiKit.h"

namespace orbiclast {
namespace {

constexpr glm::vec4 kPanel{0.06f, 0.08f, 0.14f, 0.78f};
constexpr glm::vec4 kLabel{0.92f, 0.95f, 1.0f, 1.0f};
constexpr glm::vec2 kButton{150.0f, 64.0f};
// Margin to the canvas's edges, shared by the title, the wide labels and the bottom row.
constexpr float kEdge = 12.0f;
constexpr float kLabelSize = 18.0f;

using uikit::place;

Text* label(Scene& scene, Transform* parent, const std::string& name, const std::string& text,
            float size, glm::vec2 anchor, glm::vec2 boxSize, glm::vec2 position) {
    GameObject* o = scene.createObject(name, parent);
    place(o, anchor, boxSize, position);
    auto* t = o->addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = kLabel;
    return t;
}

// The argument order differs from uikit::button: here the anchor comes before the position and the
// size is last, because it has a default.
Button* button(Scene& scene, Transform* parent, const std::string& name, const std::string& caption,
               glm::vec2 anchor, glm::vec2 position, std::function<void()> onClick,
               glm::vec2 size = kButton) {
    return uikit::button(scene, &parent->gameObject(), name, caption, size, position,
                         std::move(onClick), anchor, {kPanel, kLabelSize});
}

// A lab scene's UI at the game's scale (its rule and the player's UI scale setting, so 64-unit
// buttons stay at least 48 px and labels readable), its wide labels no wider than the screen and
// its bottom row of buttons sharing the width where the screen is narrow.
class LabCanvasFit : public Component {
public:
    Ref<Canvas> canvas;
    std::vector<Ref<RectTransform>> wide;
    std::vector<Ref<RectTransform>> bottomRow;

    // Works everything out again on each call, so a resized window or a changed UI scale setting
    // takes effect without rebuilding the scene.
    void lateUpdate() override {
        Canvas* c = canvas.get();
        if (!c) return;
        // The setting is a percentage: 125 becomes the factor 1.25.
        const float uiScale =
            static_cast<float>(ComfortSettings::read(Services::settings()).uiScalePercent) / 100.0f;
        const GameLayout l = GameLayout::compute(
            glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())),
            uiScale, 0);
        c->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        c->constantScaleFactor = l.scale;
        // Width between the two margins, in canvas units: a canvas 400 wide leaves 400 - 24 = 376.
        const float room = l.canvas.x - 2.0f * kEdge;
        for (const Ref<RectTransform>& rt : wide) {
            if (RectTransform* r = rt.get()) r->sizeDelta.x = std::min(460.0f, room);
        }
        // The width below is divided by the number of buttons, so an empty row must stop here.
        if (bottomRow.empty()) return;
        const float n = static_cast<float>(bottomRow.size());
        const float gap = 8.0f;
        // On a canvas 400 wide, three buttons get (376 - 16) / 3 = 120 each. On one 700 wide the
        // share would be 220, so they stay at the full 150.
        const float w = std::min(kButton.x, (room - gap * (n - 1.0f)) / n);
        for (size_t k = 0; k < bottomRow.size(); ++k) {
            RectTransform* r = bottomRow[k].get();
            // A button that is gone still counts in n, so its place in the row stays empty and the
            // others do not move.
            if (!r) continue;
            r->sizeDelta.x = w;
            // Centres the row on its anchor. With three buttons the factor is -1, 0 and 1, so at
            // full width the offsets are -158, 0 and 158, the places buildCubeSphere gives them at
            // the start.
            r->setAnchoredPosition(
                {(static_cast<float>(k) - (n - 1.0f) * 0.5f) * (w + gap), kEdge});
        }
    }
};

// The scale factor is left to the LabCanvasFit added here, which needs its canvas reference set to
// do anything.
Transform* canvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject* o = scene.createObject(name);
    o->setLayer(Layers::kUi);
    auto* c = o->addComponent<Canvas>();
    c->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    c->sortingOrder = sortingOrder;
    o->addComponent<LabCanvasFit>()->canvas = c;
    return &o->transform();
}

// Call it only with a transform made by canvas() above: the component is dereferenced unchecked,
// and no other code here adds one.
LabCanvasFit& fitOf(Transform* ui) {
    return *ui->gameObject().getComponent<LabCanvasFit>();
}

// The two parents a builder hangs its objects on: models and labs under `world`, buttons and
// labels under `ui`. The pointers own nothing.
struct Stage {
    Transform* world = nullptr;
    Transform* ui = nullptr;
};

// Sun, the orbiting camera, and the UI frame every lab scene shares: "Back", title and hint.
Stage stage(Scene& scene, const std::string& title, const std::string& hint) {
    Stage s;
    s.world = &scene.createObject("World")->transform();
    GameObject* sun = scene.createObject("Sun", s.world);
    sun->transform().lookAt({0.45f, -0.3f, 1.0f});
    sun->addComponent<Light>()->intensity = 1.15f;

    GameObject* pivot = scene.createObject("CameraPivot", s.world);
    auto* control = pivot->addComponent<SCameraControl>();
    // The camera's starting depth of -4.6 below lies between these two values; keep it there when
    // changing any of the three.
    control->minSize = -6.0f;
    control->maxSize = -1.8f;
    GameObject* cameraObject = scene.createObject("Main Camera", &pivot->transform());
    cameraObject->setTag(Camera::kMainCameraTag);
    cameraObject->transform().setLocalPosition({0.0f, 0.0f, -4.6f});
    CameraDef def;
    def.fieldOfView = 60.0f;
    def.nearClipPlane = 0.05f;
    def.farClipPlane = 100.0f;
    // The inverted mask lets the camera see each layer except these two.
    def.cullingMask =
        ~(Layers::mask(EffectsController::kDeformationLayer) | Layers::mask(Layers::kUi));
    cameraObject->addComponent<Camera>(def);

    s.ui = canvas(scene, "Canvas", 0);
    // The callback holds the scene by reference, so the scene must outlive the button.
    button(scene, s.ui, "Back", "Back", {0.0f, 1.0f}, {12.0f, -12.0f},
           [&scene] { scene.requestLoad(kGameSceneName); }, {120.0f, 64.0f});
    // The title beside Back, the hint under them: the top band, clear of the model.
    Text* titleText =
        label(scene, s.ui, "Title", title, 28.0f, {0.0f, 1.0f}, {0.0f, 64.0f}, {0.0f, 0.0f});
    auto* titleRect = titleText->gameObject().getComponent<RectTransform>();
    // Anchored to both top corners, the title is as wide as the canvas plus sizeDelta.x. On a
    // canvas 700 wide that is 700 - 156 = 544, running from x = 144 (12 + 120 for Back and a gap
    // of 12) to 688, one margin short of the right edge.
    titleRect->setAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    titleRect->pivot = {0.0f, 1.0f};
    titleRect->sizeDelta = {-(144.0f + kEdge), 64.0f};
    titleRect->setAnchoredPosition({144.0f, -kEdge});
    titleText->alignment = TextAnchor::MiddleLeft;
    Text* hintText =
        label(scene, s.ui, "Hint", hint, kLabelSize, {0.5f, 1.0f}, {460.0f, 30.0f}, {0.0f, -84.0f});
    // This replaces the list, so a builder with another wide label has to append it after stage()
    // has returned.
    fitOf(s.ui).wide = {hintText->gameObject().getComponent<RectTransform>()};
    return s;
}

// The mesh may be null: the builders here pass none and add a component afterwards that deals with
// the object's mesh.
GameObject* meshObject(Scene& scene, const std::string& name, Transform* parent, MeshRef mesh,
                       std::vector<MaterialRef> materials) {
    GameObject* o = scene.createObject(name, parent);
    o->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
    o->addComponent<MeshRenderer>()->setSharedMaterials(std::move(materials));
    return o;
}

MaterialRef colored(glm::vec4 color, float glossiness = 0.2f) {
    auto m = std::make_shared<Material>("Standard");
    m->setColor(color);
    m->setFloat("_Glossiness", glossiness);
    return m;
}

void buildMarchingCubes(Scene& scene) {
    Stage s = stage(scene, "Marching Cubes", "Tap the planet and release to carve a cell");
    // "SPlanet" in the name: a press on it carves instead of turning the view.
    GameObject* planet = meshObject(scene, "SPlanet MarchingCubes", s.world, nullptr,
                                    {colored({0.78f, 0.52f, 0.32f, 1})});
    // The generator casts against its own mesh; the sphere around it catches the presses that
    // the camera must leave to the carving.
    planet->addComponent<SphereCollider>(1.0f);
    auto* generator = planet->addComponent<BasicMeshGenerator>();
    auto* lab = scene.createObject("MarchingCubesLab", s.world)->addComponent<MarchingCubesLab>();
    lab->generator = generator;
    // The callback holds a plain pointer, so the lab must live as long as the button; both belong
    // to this scene.
    button(scene, s.ui, "Reset", "Reset", {0.5f, 0.0f}, {0.0f, 12.0f}, [lab] { lab->reset(); });
}

void buildCubeSphere(Scene& scene) {
    Stage s = stage(scene, "Cube Sphere", "Resolution +/- or Up/Down, Regenerate or R");
    GameObject* planet = scene.createObject("CubeSphere", s.world);
    auto* meshed = planet->addComponent<SPlanetMeshed>();
    auto* lab = scene.createObject("CubeSphereLab", s.world)->addComponent<CubeSphereLab>();
    lab->planet = meshed;
    // Starts empty; generate() writes the text, first from the lab's start().
    lab->status =
        label(scene, s.ui, "Status", "", kLabelSize, {0.5f, 0.0f}, {460.0f, 30.0f}, {0.0f, 84.0f});
    Button* less = button(scene, s.ui, "Resolution -", "Resolution -", {0.5f, 0.0f},
                          {-158.0f, 12.0f}, [lab] { lab->stepResolution(-1); });
    Button* again = button(scene, s.ui, "Regenerate", "Regenerate", {0.5f, 0.0f}, {0.0f, 12.0f},
                           [lab] { lab->regenerate(); });
    Button* more = button(scene, s.ui, "Resolution +", "Resolution +", {0.5f, 0.0f},
                          {158.0f, 12.0f}, [lab] { lab->stepResolution(1); });
    LabCanvasFit& fit = fitOf(s.ui);
    fit.wide.emplace_back(lab->status->gameObject().getComponent<RectTransform>());
    // The list order is the order on screen from left to right. The positions given above are only
    // starting values, since LabCanvasFit sets width and position anew.
    for (Button* b : {less, again, more}) {
        fit.bottomRow.emplace_back(b->gameObject().getComponent<RectTransform>());
    }
}

void buildSphereUv(Scene& scene) {
    Stage s = stage(scene, "Sphere UV", "Repair Seam or Space: the seam faces you");
    auto material = std::make_shared<Material>("Unlit/Texture");
    material->setMainTexture(checkerTexture(256, 16));
    GameObject* sphere = meshObject(scene, "UvSphere", s.world, nullptr, {material});
    // The seam (u = 0 / 1, the half-plane x < 0, z = 0) turned to face the camera.
    sphere->transform().setLocalEulerAngles({0.0f, -90.0f, 0.0f});
    auto* adder = sphere->addComponent<SphereUvMapAdder>();
    // Four rounds of splitting give 20 * 4^4 = 5120 triangles on 2562 shared vertices.
    adder->baseMesh = icosphere(4);
    auto* lab = scene.createObject("SphereUvLab", s.world)->addComponent<SphereUvLab>();
    lab->adder = adder;
    lab->status =
        label(scene, s.ui, "Status", "", kLabelSize, {0.5f, 0.0f}, {460.0f, 30.0f}, {0.0f, 84.0f});
    button(scene, s.ui, "Repair Seam", "Repair Seam", {0.5f, 0.0f}, {0.0f, 12.0f},
           [lab] { lab->setRepaired(!lab->repaired); }, {180.0f, 64.0f});
}

void buildHitTriangles(Scene& scene) {
    Stage s = stage(scene, "Hit Triangles", "Tap the planet to mark triangles");
    // Two materials for the two submeshes that the state dump counts as set0 and set1: blue for
    // the first, orange for the second.
    GameObject* planet =
        meshObject(scene, "SPlanet HitTriangles", s.world, nullptr,
                   {colored({0.35f, 0.55f, 0.85f, 1}), colored({1.0f, 0.35f, 0.1f, 1}, 0.6f)});
    planet->addComponent<MeshCollider>();
    auto* modifier = planet->addComponent<SPlanetMeshModifier>();
    // Flat shading per triangle would need split vertices; shared ones keep the sphere smooth.
    modifier->baseMesh = icosphere(2);
    // Keep this call after baseMesh is set, so that it runs with the sphere's 20 * 4^2 = 320
    // triangles in place.
    modifier->onValidate();
}

}  // namespace

void MarchingCubesLab::update() {
    if (Input::getKeyDown(Key::R)) reset();
}

// Shared by the R key and the Reset button; does nothing once the generator is gone.
void MarchingCubesLab::reset() {
    if (BasicMeshGenerator* g = generator.get()) g->reset();
}

// The first seed is drawn from the shared random engine, so the same engine state leads to the
// same series of spheres.
void CubeSphereLab::start() {
    seed = Random::engine().next();
    generate();
}

void CubeSphereLab::update() {
    if (Input::getKeyDown(Key::Up)) stepResolution(1);
    if (Input::getKeyDown(Key::Down)) stepResolution(-1);
    if (Input::getKeyDown(Key::R)) regenerate();
}

// Moves to a neighbouring entry of kResolutions, which must be sorted in ascending order for the
// binary searches. The current value need not be in the list: with entries 10, 20 and 40 and a
// resolution of 25, a step up gives 40 and a step down gives 20. A direction of 0 counts as down.
void CubeSphereLab::stepResolution(int direction) {
    SPlanetMeshed* p = planet.get();
    if (!p) return;
    // The next entry of the list above (or below) the current resolution.
    int next = p->resolution;
    if (direction > 0) {
        auto it = std::upper_bound(kResolutions.begin(), kResolutions.end(), p->resolution);
        if (it != kResolutions.end()) next = *it;
    } else {
        // lower_bound finds the first entry that is not below the current resolution, so the one
        // before it is strictly smaller. At begin() there is none, and the resolution stays.
        auto it = std::lower_bound(kResolutions.begin(), kResolutions.end(), p->resolution);
        if (it != kResolutions.begin()) next = *(it - 1);
    }
    // At either end of the list the sphere is left alone instead of being built again unchanged.
    if (next == p->resolution) return;
    // The seed is kept, so the new resolution is generated from the same random start.
    p->resolution = next;
    generate();
}

// The arithmetic is unsigned and 64 bits wide, so an overflow wraps in a defined way and the
// sequence is the same on each platform.
void CubeSphereLab::regenerate() {
    // A fixed odd step through the seeds, so the sequence follows from the first one.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    generate();
}

void CubeSphereLab::generate() {
    SPlanetMeshed* p = planet.get();
    if (!p) return;
    // Has to come before onValidate(): whatever the rebuild draws from Random then follows from
    // the seed, and a repeated seed repeats the draws.
    Random::seed(seed);
    p->onValidate();
    if (Text* t = status.get()) {
        // Shows only the last five decimal digits, without leading zeros: seed 1200042 reads as
        // 42. Different seeds can therefore look alike here; the state dump has the whole number.
        t->text = "Resolution " + std::to_string(p->resolution) + ", seed " +
                  std::to_string(seed % 100000);
    }
}

// Counts the wrapped triangles once, on the unrepaired mapping, as the figure to compare a repair
// with. It then applies the initial value of `repaired`, so the mesh and the label agree from the
// start.
void SphereUvLab::start() {
    if (SphereUvMapAdder* a = adder.get(); a && a->baseMesh) {
        // Works on a copy, because baseMesh is the source for each later switch and must keep its
        // own coordinates.
        Mesh raw(*a->baseMesh);
        std::vector<glm::vec2> uv;
        // Each vertex is mapped by itself, so a triangle across the seam can have corners at u =
        // 0.98 and u = 0.01. Its texture then runs back over 0.97 of the width instead of on over
        // 0.03.
        for (const glm::vec3& p : raw.vertices()) uv.push_back(SphereUvMapHelper::sphereUv(p));
        raw.setUv(std::move(uv));
        wrappedTriangles =
            static_cast<int>(SphereUvMapHelper::DetectWrappedUVCoordinates(raw).size());
    }
    setRepaired(repaired);
}

void SphereUvLab::update() {
    if (Input::getKeyDown(Key::Space)) setRepaired(!repaired);
}

// Switched on, the adder generates the coordinates itself. Switched off, a fresh copy of the base
// mesh with plain per-vertex coordinates goes to the mesh filter, so nothing of an earlier repair
// is left in it.
void SphereUvLab::setRepaired(bool on) {
    SphereUvMapAdder* a = adder.get();
    // Returns before `repaired` and the label change, so neither claims a state that the mesh does
    // not show.
    if (!a || !a->baseMesh) return;
    repaired = on;
    if (on) {
        a->generateUV();
    } else {
        auto raw = std::make_shared<Mesh>(*a->baseMesh);
        std::vector<glm::vec2> uv;
        for (const glm::vec3& p : raw->vertices()) uv.push_back(SphereUvMapHelper::sphereUv(p));
        raw->setUv(std::move(uv));
        // The adder's object must have a MeshFilter, as meshObject() gives it; the pointer is not
        // checked.
        a->gameObject().getComponent<MeshFilter>()->setMesh(raw);
    }
    if (Text* t = status.get()) t->text = on ? "Seam repaired" : "Seam not repaired";
}

// Only stores the builders under their names, so it has to run before any of these scenes is
// requested.
void registerProcgenScenes() {
    Scene::registerBuilder(kMarchingCubesScene, buildMarchingCubes);
    Scene::registerBuilder(kCubeSphereScene, buildCubeSphere);
    Scene::registerBuilder(kSphereUvScene, buildSphereUv);
    Scene::registerBuilder(kHitTrianglesScene, buildHitTriangles);
}

void addLabMenu(Scene& scene) {
    // On the game's own canvas, in the row of top buttons, so it shares their scale and never
    // sits under the casualty board; the open panel draws over the board.
    GameObject* main = scene.find("Canvas");
    // Without the game's canvas the menu gets one of its own, at sorting order 1 and scaled by
    // LabCanvasFit.
    Transform* ui = main ? &main->transform() : canvas(scene, "LabCanvas", 1);
    // Two by two.
    PanelDef def;
    def.name = "LabPanel";
    def.title = "Lab";
    def.titleSize = 20.0f;
    // Two columns of 192 and 8 more make 392; a column has room for a button of 184 and a gap of
    // 8.
    def.width = 2 * 192.0f + 8.0f;
    def.headerHeight = 56.0f;
    def.closeFontSize = 18.0f;
    def.leastRows = 64.0f;
    def.color = kPanel;
    Panel* panel = Panel::create(scene, ui, def);
    // Matched to kLabScenes by index, so both lists need the same order and length. A scene added
    // there without a caption here would read past the end.
    static constexpr std::array<const char*, 4> kCaptions = {"Marching Cubes", "Cube Sphere",
                                                             "Sphere UV", "Hit Triangles"};
    GameObject* row = nullptr;
    for (size_t i = 0; i < kLabScenes.size(); ++i) {
        const std::string name = kLabScenes[i];
        // Even indices open a row: scenes 0 and 1 share the first, 2 and 3 the second. The first
        // pass opens one too, so `row` is set before it is used.
        if (i % 2 == 0) row = panel->addRow(64.0f);
        // The name is captured by value, because the loop's string is gone by the time the button
        // is pressed.
        GameObject* b =
            &button(scene, &row->transform(), "Lab " + name, kCaptions[i], {0.5f, 0.5f},
                    {0.0f, 0.0f}, [&scene, name] { scene.requestLoad(name); }, {184.0f, 64.0f})
                 ->gameObject();
        panel->placeInRow(*row, *b, static_cast<int>(i % 2), 2);
    }
    // The callback holds a Ref and tests it on each press, so a panel that is gone makes the
    // button do nothing.
    Ref<Panel> panelRef(panel);
    button(scene, ui, "Lab", "Lab", {0.0f, 1.0f}, {172.0f, -12.0f},
           [panelRef] {
               if (Panel* p = panelRef.get()) p->toggle();
           },
           {100.0f, 48.0f});
}

// Adds one section for each kind of lab component found in the scene and leaves `out` as it was
// when there is none. The sections are independent, so a reader should expect any of them to be
// absent.
void addProcgenState(const Scene& scene, nlohmann::ordered_json& out) {
    if (const BasicMeshGenerator* g = scene.findObjectOfType<BasicMeshGenerator>(true)) {
        const Mesh& m = *g->mesh();
        float lo = 0.0f;
        float hi = 0.0f;
        size_t distinct = 0;
        const auto& t = m.triangles();
        // Marks the vertices that some triangle refers to; the radii and the count below leave out
        // the others.
        std::vector<bool> used(m.vertexCount(), false);
        for (const int32_t i : t) used[static_cast<size_t>(i)] = true;
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i]) continue;
            const float r = glm::length(m.vertices()[i]);
            // The first used vertex sets `lo`, since a minimum started at 0 would stay there. `hi`
            // can start at 0 because a length is not negative. A mesh without triangles reports 0
            // for both.
            lo = distinct == 0 ? r : std::min(lo, r);
            hi = std::max(hi, r);
            ++distinct;
        }
        out["marchingCubes"] = {{"triangles", m.triangleCount()},
                                {"vertices", m.vertexCount()},
                                {"distinctPositions", distinct},
                                {"minRadius", lo},
                                {"maxRadius", hi},
                                {"carvedCells", g->carvedCells()}};
    }
    if (const SPlanetMeshed* p = scene.findObjectOfType<SPlanetMeshed>(true)) {
        nlohmann::ordered_json faces = nlohmann::ordered_json::array();
        size_t band = 0;
        size_t off = 0;
        for (const TerrainFace& f : p->faces()) {
            // Faces without a mesh get no entry, so the array can be shorter than the list of
            // faces.
            if (!f.mesh) continue;
            faces.push_back(
                {{"vertices", f.mesh->vertexCount()}, {"triangles", f.mesh->triangleCount()}});
            for (const glm::vec3& v : f.mesh->vertices()) {
                const float r = glm::length(v);
                // Compares x as a share of the vertex's own radius, so raised or sunken terrain
                // does not change the result. The first test keeps a vertex at the centre from
                // dividing by zero.
                if (r > 0.0f && std::fabs(v.x / r) < TerrainFace::kBand) ++band;
                // Allows for rounding: a radius of 1.00005 counts as off the unit sphere, 1.000005
                // does not.
                if (std::fabs(r - 1.0f) > 1e-5f) ++off;
            }
        }
        const CubeSphereLab* lab = scene.findObjectOfType<CubeSphereLab>(true);
        out["cubeSphere"] = {{"resolution", p->resolution},
                             {"seed", lab ? lab->seed : 0},
                             {"faces", faces},
                             {"bandVertices", band},
                             {"offSphereVertices", off}};
    }
    if (const SphereUvLab* lab = scene.findObjectOfType<SphereUvLab>(true)) {
        // Each link from here to the shown mesh may be missing; the counts then fall back to 0
        // while the section keeps all its keys.
        const SphereUvMapAdder* a = lab->adder.get();
        const MeshFilter* f = a ? a->gameObject().getComponent<MeshFilter>() : nullptr;
        const MeshRef shown = f ? f->sharedMesh() : nullptr;
        const size_t base = a && a->baseMesh ? a->baseMesh->vertexCount() : 0;
        const size_t vertices = shown ? shown->vertexCount() : 0;
        // The duplicates are the shown vertices beyond those of the base mesh: 2600 shown over a
        // base of 2562 gives 38. Taking the minimum first keeps the unsigned subtraction from
        // wrapping when fewer are shown, as with no mesh at all.
        out["sphereUv"] = {
            {"repaired", lab->repaired},
            {"wrappedTriangles", lab->wrappedTriangles},
            {"remainingWrapped",
             shown ? SphereUvMapHelper::DetectWrappedUVCoordinates(*shown).size() : 0},
            {"duplicatedVertices", vertices - std::min(vertices, base)},
            {"vertices", vertices},
            {"triangles", shown ? shown->triangleCount() : 0}};
    }
    if (const SPlanetMeshModifier* m = scene.findObjectOfType<SPlanetMeshModifier>(true)) {
        const MeshRef& mesh = m->mesh();
        // Submesh 1 may be read only if it exists; otherwise both sets report 0. The lists hold
        // three indices per triangle, hence the division by 3 below.
        const bool two = mesh && mesh->subMeshCount() >= 2;
        out["hitTriangles"] = {{"hits", m->trianglesHit.size()},
                               {"set0", two ? mesh->getTriangles(0).size() / 3 : 0},
                               {"set1", two ? mesh->getTriangles(1).size() / 3 : 0}};
    }
}

// Starts from the 12 corners and 20 faces of an icosahedron and splits each triangle into four per
// round. That makes 20 * 4^n triangles on 10 * 4^n + 2 vertices, so n = 2 gives 320 and 162. With
// 0 or less the plain icosahedron comes back. The triangles share their vertices, which gives
// smooth normals.
MeshRef icosphere(int subdivisions) {
    const float phi = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<glm::vec3> v = {{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0},
                                {0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi},
                                {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
    // Brings the corners to radius 1; the midpoints added later are normalized in the same way.
    for (glm::vec3& p : v) p = glm::normalize(p);
    // Wound so that (b - a) x (c - a) points outwards.
    std::vector<int32_t> t = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                              4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                              6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    for (int s = 0; s < subdivisions; ++s) {
        // Remembers the midpoint of each edge, so the two triangles beside it use the same vertex
        // and the surface stays closed. The map is new in each round because splitting replaces
        // all the edges.
        std::map<std::pair<int32_t, int32_t>, int32_t> middles;
        auto middle = [&](int32_t a, int32_t b) {
            // Neighbouring triangles run along their shared edge in opposite directions, so (5,
            // 11) and (11, 5) must give the same key.
            const auto key = std::minmax(a, b);
            if (auto it = middles.find(key); it != middles.end()) return it->second;
            v.push_back(glm::normalize(v[static_cast<size_t>(a)] + v[static_cast<size_t>(b)]));
            const auto index = static_cast<int32_t>(v.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<int32_t> next;
        next.reserve(t.size() * 4);
        for (size_t i = 0; i < t.size(); i += 3) {
            const int32_t a = t[i], b = t[i + 1], c = t[i + 2];
            const int32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            // Three corner triangles and the middle one, each wound like its parent, so the
            // normals still point outwards.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        t = std::move(next);
    }
    auto mesh = std::make_shared<Mesh>("icosphere");
    mesh->setVertices(std::move(v));
    mesh->setTriangles(std::move(t));
    // Normals and bounds are worked out from the vertices and triangles, so both calls have to
    // follow them.
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

std::shared_ptr<Texture2D> checkerTexture(int size, int cells) {
    auto texture = std::make_shared<Texture2D>(size, size);
    // 256 pixels and 16 cells give squares of 16 pixels. The inner maximum guards against 0 cells,
    // the outer one against more cells than pixels. Sizes that do not divide evenly leave a
    // narrower last square: 100 and 16 give squares of 6 and a seventeenth of 4.
    const int cell = std::max(1, size / std::max(1, cells));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // A step to the next square in x or y changes the sum by one, so neighbours along an
            // edge differ in colour.
            const bool light = ((x / cell) + (y / cell)) % 2 == 0;
            texture->setPixel32(
                x, y, light ? glm::u8vec4{235, 235, 225, 255} : glm::u8vec4{40, 60, 140, 255});
        }
    }
    // Repeating continues the pattern past the texture's edge. With an even number of cells, as in
    // 256 and 16, the first and last squares differ in colour, so the alternation holds there too.
    texture->setWrapMode(TextureWrapMode::Repeat);
    texture->filterMode = FilterMode::Point;
    texture->apply();
    return texture;
}

}  // namespace orbiclast
