#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Ui.h"
#include "procgen/SPlanetMeshed.h"
#include "scenes/GameScene.h"
#include "scenes/ProcgenScenes.h"
#include "scenes/StateDump.h"
#include "support/ScriptedInput.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

class LabScenes : public ::testing::Test {
protected:
    LabScenes() { registerProcgenScenes(); }
    void click(const std::string& name) {
        GameObject* o = ts.scene().find(name);
        ASSERT_NE(o, nullptr) << name;
        o->getComponent<Button>()->onClick.invoke();
    }
    nlohmann::json dump() { return nlohmann::json::parse(dumpGameState(ts.scene())); }

    test::TestScene ts;
    test::ScriptedInput input{ts.engine(), 1280, 720};
};

TEST_F(LabScenes, EachSceneHasItsFrameAndDumpsItsOwnFigures) {
    struct Case {
        const char* scene;
        const char* section;
        std::vector<const char*> fields;
        std::vector<const char*> buttons;
    };
    const Case cases[] = {
        {kMarchingCubesScene,
         "marchingCubes",
         {"triangles", "vertices", "distinctPositions", "minRadius", "maxRadius", "carvedCells"},
         {"Reset"}},
        {kCubeSphereScene,
         "cubeSphere",
         {"resolution", "seed", "faces", "bandVertices", "offSphereVertices"},
         {"Resolution +", "Resolution -", "Regenerate"}},
        {kSphereUvScene,
         "sphereUv",
         {"repaired", "wrappedTriangles", "remainingWrapped", "duplicatedVertices", "vertices",
          "triangles"},
         {"Repair Seam"}},
        {kHitTrianglesScene, "hitTriangles", {"hits", "set0", "set1"}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ts.scene().load(c.scene)) << c.scene;
        ts.step();
        for (const char* name : {"Back", "Title", "Hint", "Main Camera", "CameraPivot"}) {
            EXPECT_NE(ts.scene().find(name), nullptr) << c.scene << ": " << name;
        }
        for (const char* name : c.buttons) {
            GameObject* o = ts.scene().find(name);
            ASSERT_NE(o, nullptr) << c.scene << ": " << name;
            EXPECT_NE(o->getComponent<Button>(), nullptr) << c.scene << ": " << name;
        }
        const auto state = dump();
        ASSERT_TRUE(state.contains(c.section)) << c.scene;
        for (const char* field : c.fields)
            EXPECT_TRUE(state[c.section].contains(field)) << c.scene << ": " << field;
        for (const Case& other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(state.contains(other.section))
                    << c.scene << " dumps " << other.section;
            }
        }
    }
}

TEST_F(LabScenes, CubeSphereButtonsStepTheResolutionAndRegenerateReproducibly) {
    Random::seed(99);
    ASSERT_TRUE(ts.scene().load(kCubeSphereScene));
    ts.step();
    auto state = dump()["cubeSphere"];
    EXPECT_EQ(state["resolution"], 10);
    EXPECT_EQ(state["faces"].size(), 6u);
    EXPECT_EQ(state["faces"][0]["vertices"], 100);
    EXPECT_EQ(state["faces"][0]["triangles"], 162);
    EXPECT_GT(state["bandVertices"].get<int>(), 0);
    EXPECT_LE(state["offSphereVertices"].get<int>(), state["bandVertices"].get<int>());
    const auto firstSeed = state["seed"];

    click("Resolution +");
    EXPECT_EQ(dump()["cubeSphere"]["resolution"], 12);
    click("Resolution -");
    click("Resolution -");
    EXPECT_EQ(dump()["cubeSphere"]["resolution"], 8);
    click("Regenerate");
    const auto regenerated = dump()["cubeSphere"];
    EXPECT_NE(regenerated["seed"], firstSeed);

    // The same start seed replays the same sequence.
    Random::seed(99);
    ASSERT_TRUE(ts.scene().load(kCubeSphereScene));
    ts.step();
    EXPECT_EQ(dump()["cubeSphere"]["seed"], firstSeed);
    for (int i = 0; i < 30; ++i) click("Resolution -");
    EXPECT_EQ(dump()["cubeSphere"]["resolution"], 2) << "the smallest resolution holds";
    for (int i = 0; i < 30; ++i) click("Resolution +");
    EXPECT_EQ(dump()["cubeSphere"]["resolution"], 250) << "the largest resolution holds";
}

TEST_F(LabScenes, SphereUvToggleRepairsTheSeamAndUndoesIt) {
    ASSERT_TRUE(ts.scene().load(kSphereUvScene));
    ts.step();
    auto before = dump()["sphereUv"];
    EXPECT_EQ(before["repaired"], false);
    EXPECT_GT(before["wrappedTriangles"].get<int>(), 0);
    EXPECT_EQ(before["remainingWrapped"], before["wrappedTriangles"]);
    EXPECT_EQ(before["duplicatedVertices"], 0);
    click("Repair Seam");
    auto after = dump()["sphereUv"];
    EXPECT_EQ(after["repaired"], true);
    EXPECT_GT(after["duplicatedVertices"].get<int>(), 0);
    EXPECT_LT(after["remainingWrapped"].get<int>(), before["wrappedTriangles"].get<int>());
    EXPECT_EQ(after["triangles"], before["triangles"]);
    click("Repair Seam");
    EXPECT_EQ(dump()["sphereUv"], before);
}

TEST_F(LabScenes, LabMenuOpensAndLoadsAScene) {
    addLabMenu(ts.scene());
    ts.step();
    EXPECT_EQ(ts.scene().find("Lab marching-cubes"), nullptr) << "the panel starts closed";
    click("Lab");
    ts.step();
    for (const char* name : kLabScenes)
        EXPECT_NE(ts.scene().find(std::string("Lab ") + name), nullptr) << name;
    click("Lab hit-triangles");
    ts.step();
    EXPECT_EQ(ts.scene().find("Lab"), nullptr);
    EXPECT_NE(ts.scene().find("SPlanet HitTriangles"), nullptr);
}

TEST_F(LabScenes, BackLoadsTheGameScene) {
    bool built = false;
    Scene::registerBuilder(kGameSceneName, [&built](Scene& scene) {
        built = true;
        scene.createObject("GameWorld");
    });
    ASSERT_TRUE(ts.scene().load(kMarchingCubesScene));
    ts.step();
    click("Back");
    ts.step();
    EXPECT_TRUE(built);
    EXPECT_NE(ts.scene().find("GameWorld"), nullptr);
    EXPECT_EQ(ts.scene().find("SPlanet MarchingCubes"), nullptr);
}

// The lab's UI is drawn at the game's scale (one canvas unit a pixel at 1280x720 at 100%), and
// cube sphere's bottom row fits a phone: on screen, apart and at least 48 px.
TEST_F(LabScenes, TheLabUiUsesTheGameScaleAndCubeSpheresButtonsFitAPhone) {
    ASSERT_TRUE(ts.scene().load(kCubeSphereScene));
    ts.step(2);
    const UiRect back = Ui::screenRect(*ts.scene().find("Back"));
    EXPECT_NEAR(back.width(), 120.0f, 0.5f);
    EXPECT_NEAR(back.height(), 64.0f, 0.5f);

    Screen::setSize(390, 844);
    ts.step(2);
    Ui::layout(ts.scene());
    std::vector<UiRect> row;
    for (const char* name : {"Resolution -", "Regenerate", "Resolution +"}) {
        const UiRect r = Ui::screenRect(*ts.scene().find(name));
        EXPECT_GE(r.min.x, 0.0f) << name;
        EXPECT_LE(r.max.x, 390.0f) << name;
        EXPECT_GE(std::min(r.width(), r.height()), 48.0f) << name;
        for (const UiRect& o : row) EXPECT_LE(o.max.x, r.min.x) << name;
        row.push_back(r);
    }
}

}  // namespace
}  // namespace orbiclast
