#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "platform/Component.h"
#include "platform/Mesh.h"
#include "platform/Ref.h"
#include "platform/ui/Text.h"

namespace orbiclast {

class BasicMeshGenerator;
class MeshFilter;
class SPlanetMeshModifier;
class SPlanetMeshed;
class SphereUvMapAdder;
class Scene;

// The lab: one scene per procedural component, loaded by name (--scene NAME or the game's
// "Lab" menu). Each has the game's orbit and zoom, a title, a one-line hint and a "Back"
// button that loads the game scene (the game state, with its planet and quality, lives on).
inline constexpr const char* kMarchingCubesScene = "marching-cubes";
inline constexpr const char* kCubeSphereScene = "cube-sphere";
inline constexpr const char* kSphereUvScene = "sphere-uv";
inline constexpr const char* kHitTrianglesScene = "hit-triangles";
inline constexpr std::array<const char*, 4> kLabScenes = {kMarchingCubesScene, kCubeSphereScene,
                                                          kSphereUvScene, kHitTrianglesScene};

// Registers the four lab scenes.
void registerProcgenScenes();
// Adds the game's "Lab" button (top left, under the first row) and its panel of one button per
// lab scene, named "Lab <scene name>".
void addLabMenu(Scene& scene);
// Adds the state of the lab scene running in `scene`, if any, to a state dump.
void addProcgenState(const Scene& scene, nlohmann::ordered_json& out);

// A unit icosphere with shared vertices (no seam duplicates): `subdivisions` 0 is the
// icosahedron, each step splits every triangle in four.
MeshRef icosphere(int subdivisions);
// A checker texture of `cells` x `cells` squares, repeating.
std::shared_ptr<class Texture2D> checkerTexture(int size, int cells);

// Scene controllers, exposed for tests.

// Reset (button "Reset", key R) rebuilds the untouched planet.
class MarchingCubesLab : public Component {
public:
    Ref<BasicMeshGenerator> generator;
    void update() override;
    void reset();
};

// Resolution up and down through kResolutions (buttons "Resolution +" / "Resolution -", keys
// Up / Down), Regenerate (button "Regenerate", key R) with the next seed. Every generation
// seeds the engine generator with `seed` first, so a run is reproduced by its --seed.
class CubeSphereLab : public Component {
public:
    static constexpr std::array<int, 18> kResolutions = {2,  3,  4,  5,  6,  8,   10,  12,  16,
                                                         20, 25, 32, 50, 64, 100, 128, 200, 250};
    Ref<SPlanetMeshed> planet;
    Ref<Text> status;
    uint64_t seed = 0;

    void start() override;
    void update() override;
    void stepResolution(int direction);
    void regenerate();
    void generate();
};

// Shows the checker sphere with its raw wrapped texture coordinates or with the seam repaired
// (button "Repair Seam", key Space toggles; starts unrepaired).
class SphereUvLab : public Component {
public:
    Ref<SphereUvMapAdder> adder;
    Ref<Text> status;
    bool repaired = false;
    int wrappedTriangles = 0;  // of the unrepaired sphere

    void start() override;
    void update() override;
    void setRepaired(bool on);
};

}  // namespace orbiclast
