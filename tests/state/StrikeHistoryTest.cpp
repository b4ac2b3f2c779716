// Undo and redo through the real tools of the game scene: every state the history puts back
// must be the one the player saw, to the byte.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "game/GameSceneFixture.h"
#include "platform/Camera.h"
#include "platform/ui/Ui.h"
#include "state/SInitializer.h"
#include "state/StrikeHistory.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

struct PlanetState {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec4> colors;
    std::vector<std::pair<std::string, glm::vec3>> markers;
    std::vector<int32_t> hits;
    std::vector<std::string> board;
};

template <typename T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Which part differs, for the failure message; empty when none.
std::string difference(const PlanetState& a, const PlanetState& b) {
    if (!sameBytes(a.vertices, b.vertices)) return "vertex positions";
    if (!sameBytes(a.colors, b.colors)) return "vertex colours";
    if (a.markers.size() != b.markers.size()) {
        return "marker count " + std::to_string(a.markers.size()) + " vs " +
               std::to_string(b.markers.size());
    }
    for (size_t i = 0; i < a.markers.size(); ++i) {
        if (a.markers[i].first != b.markers[i].first ||
            std::memcmp(&a.markers[i].second, &b.markers[i].second, sizeof(glm::vec3)) != 0) {
            return "marker " + std::to_string(i);
        }
    }
    if (a.hits != b.hits) return "country hits";
    if (a.board != b.board) return "casualty board";
    return {};
}

class StrikeHistoryTest : public test::GameSceneFixture {
protected:
    StrikeHistory& history() { return *t.scene().findObjectOfType<StrikeHistory>(); }
    MakeHole& hole() { return *t.scene().find("SPlanet")->getComponent<MakeHole>(); }
    EffectsController& tools() { return *t.scene().findObjectOfType<EffectsController>(); }
    SInitializer& init() { return *t.scene().findObjectOfType<SInitializer>(); }

    PlanetState state() {
        PlanetState s;
        s.vertices = hole().workingVertices();
        s.colors = hole().workingColors();
        for (const Transform* c :
             t.scene().findWithTag("DamagePrefabParent")->transform().children()) {
            if (!c->gameObject().isDestroyed())
                s.markers.emplace_back(c->gameObject().name(), c->position());
        }
        for (const auto& c : GameInstance::getInstance().countries) s.hits.push_back(c->hit);
        const CountryFinder* finder = t.scene().findObjectOfType<CountryFinder>();
        for (const auto& row : finder->boardRows()) s.board.push_back(row.name + row.deadText);
        return s;
    }

    // Top-left pixels, as the replay scripts give them.
    void press(glm::vec2 p) {
        frameWith([p](InputState& s) { s.mouseButtonDown(0, p.x, 720 - p.y); });
    }
    void release(glm::vec2 p) {
        frameWith([p](InputState& s) { s.mouseButtonUp(0, p.x, 720 - p.y); });
    }

    void rocket(glm::vec2 p) {
        tools().selectTool("ROCKET");
        const int before = tools().missileImpacts();
        press(p);
        release(p);
        for (int i = 0; i < 300 && tools().missileImpacts() == before; ++i) t.step();
        ASSERT_GT(tools().missileImpacts(), before) << "the missile never landed";
    }

    void stroke(const std::string& tool, glm::vec2 p, std::mt19937& rng) {
        tools().selectTool(tool);
        std::uniform_real_distribution<float> step(-12.0f, 12.0f);
        std::uniform_int_distribution<int> frames(2, 10);
        press(p);
        for (int i = frames(rng); i > 0; --i) {
            p += glm::vec2(step(rng), step(rng));
            frameWith([p](InputState& s) { s.mouseMove(p.x, 720 - p.y); });
        }
        release(p);
    }

    // One random action; false when it changed nothing the history keeps.
    void randomAction(std::mt19937& rng) {
        static const std::array<const char*, 5> kTools = {"ROCKET", "LASER", "ICE_LASER",
                                                          "WATER_LASER", "REPAIR"};
        std::uniform_int_distribution<size_t> pick(0, kTools.size() - 1);
        std::uniform_real_distribution<float> spread(-220.0f, 220.0f);
        // Near the middle of the view, where the planet is; a small area so strikes overlap.
        const glm::vec2 p{640.0f + spread(rng), 360.0f + spread(rng)};
        const std::string tool = kTools[pick(rng)];
        if (tool == "ROCKET") {
            rocket(p);
        } else {
            stroke(tool, p, rng);
        }
        t.step();  // markers destroyed by the action leave the scene
    }

    // Plays `count` actions, returning the state before the first and after each.
    std::vector<PlanetState> session(std::mt19937& rng, size_t count) {
        std::vector<PlanetState> states{state()};
        const size_t start = history().position();
        while (states.size() <= count) {
            randomAction(rng);
            if (history().position() == start + states.size()) states.push_back(state());
            // An action that touched nothing kept (a beam held off the planet) is no action.
            EXPECT_LE(history().position(), start + states.size());
        }
        return states;
    }

    void expectState(const PlanetState& expected, const std::string& where) {
        t.step();
        EXPECT_EQ(difference(state(), expected), "") << where;
    }
};

TEST_F(StrikeHistoryTest, UndoThenRedoPutsBackEveryStateOfRandomSessionsExactly) {
    for (const unsigned seed : {1u, 7u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        init().reload();
        t.step();
        std::mt19937 rng(seed);
        const std::vector<PlanetState> states = session(rng, 20);
        ASSERT_EQ(history().actions(), 20u);
        // The session reached every part the history keeps.
        const PlanetState& last = states.back();
        EXPECT_FALSE(last.markers.empty());
        EXPECT_FALSE(last.board.empty());
        EXPECT_NE(difference(last, states.front()), "");
        EXPECT_GE(history().checkpoints(), 3u);
        for (size_t k = states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(history().undo());
            expectState(states[k - 1], "after undo to " + std::to_string(k - 1));
        }
        EXPECT_FALSE(history().undo());
        for (size_t k = 1; k < states.size(); ++k) {
            ASSERT_TRUE(history().redo());
            expectState(states[k], "after redo to " + std::to_string(k));
        }
        EXPECT_FALSE(history().redo());
        // Jumps in any order land on the same states.
        std::uniform_int_distribution<size_t> any(0, states.size() - 1);
        for (int i = 0; i < 8; ++i) {
            const size_t k = any(rng);
            history().seek(k);
            expectState(states[k], "after seek to " + std::to_string(k));
        }
    }
}

TEST_F(StrikeHistoryTest, KeysAndButtonsUndoAndRedo) {
    std::mt19937 rng(3);
    const std::vector<PlanetState> states = session(rng, 3);
    struct Case {
        std::function<void(InputState&)> press;
        size_t position;
    };
    const std::vector<Case> cases = {
        {[](InputState& s) {
             s.keyDown(Key::Ctrl);
             s.keyDown(Key::Z);
         },
         2},
        {[](InputState& s) {
             s.keyUp(Key::Z);
             s.keyDown(Key::Z);
         },
         1},
        {[](InputState& s) {
             s.keyUp(Key::Z);
             s.keyDown(Key::Y);
         },
         2},
        {[](InputState& s) {
             s.keyUp(Key::Y);
             s.keyDown(Key::Shift);
             s.keyDown(Key::Z);
         },
         3},
        // Z alone, without Ctrl, is no undo.
        {[](InputState& s) {
             s.keyUp(Key::Z);
             s.keyUp(Key::Shift);
             s.keyUp(Key::Ctrl);
             s.keyDown(Key::Z);
         },
         3},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        frameWith(cases[i].press);
        EXPECT_EQ(history().position(), cases[i].position) << "case " << i;
        expectState(states[cases[i].position], "case " + std::to_string(i));
    }
    frameWith([](InputState& s) { s.keyUp(Key::Z); });
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Undo"));
    EXPECT_EQ(history().position(), 2u);
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Redo"));
    EXPECT_EQ(history().position(), 3u);
    expectState(states[3], "after the buttons");
}

TEST_F(StrikeHistoryTest, AStrikeAfterAnUndoDropsWhatCouldHaveBeenRedone) {
    std::mt19937 rng(11);
    const std::vector<PlanetState> states = session(rng, 4);
    history().undo();
    history().undo();
    ASSERT_EQ(history().position(), 2u);
    const std::vector<PlanetState> more = session(rng, 1);
    EXPECT_EQ(history().actions(), 3u);
    EXPECT_FALSE(history().redo());
    history().undo();
    expectState(states[2], "the branch point");
}

TEST_F(StrikeHistoryTest, AReloadOrAQualitySwitchStartsANewHistory) {
    struct Case {
        const char* name;
        std::function<void(SInitializer&)> change;
    };
    const std::vector<Case> cases = {
        {"reload", [](SInitializer& i) { i.reload(); }},
        {"quality", [](SInitializer& i) { i.setQuality("low"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        session(rng, 2);
        c.change(init());
        t.step();
        EXPECT_EQ(history().actions(), 0u);
        EXPECT_EQ(history().position(), 0u);
        EXPECT_FALSE(history().undo());
        const PlanetState fresh = state();
        session(rng, 1);
        ASSERT_TRUE(history().undo());
        // Back to the planet as the change left it, not to the damage before it.
        expectState(fresh, "undo after the change");
        EXPECT_FALSE(history().undo());
    }
}

TEST_F(StrikeHistoryTest, CheckpointsStayBoundedAndLongHistoriesStillRewindExactly) {
    // Craters outside any tool's bracket: each is an action of its own.
    const auto triangles = static_cast<int32_t>(hole().workingMesh()->triangles().size() / 3);
    std::mt19937 rng(9);
    std::uniform_int_distribution<int32_t> anyTriangle(0, triangles - 1);
    std::vector<std::vector<glm::vec3>> shapes{hole().workingVertices()};
    const size_t count = StrikeHistory::kMaxCheckpoints * StrikeHistory::kFirstSpacing * 3;
    for (size_t i = 0; i < count; ++i) {
        RaycastHit hit;
        hit.triangleIndex = anyTriangle(rng);
        hole().reMesh({0.3f, -0.2f, 1.0f}, hit, 0.04f);
        shapes.push_back(hole().workingVertices());
    }
    EXPECT_EQ(history().actions(), count);
    EXPECT_LE(history().checkpoints(), StrikeHistory::kMaxCheckpoints);
    EXPECT_GT(history().spacing(), StrikeHistory::kFirstSpacing);
    for (const size_t k : {count - 1, count / 2 + 3, size_t{1}, size_t{0}, count}) {
        history().seek(k);
        EXPECT_TRUE(sameBytes(hole().workingVertices(), shapes[k])) << "at " << k;
        EXPECT_LE(history().lastReplayed(), history().spacing()) << "at " << k;
    }
}

}  // namespace
}  // namespace orbiclast
