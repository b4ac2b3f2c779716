#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "game/GameSceneFixture.h"
#include "session/SInitializer.h"
#include "session/StrikeHistory.h"
#include "tools/EffectsController.h"

namespace orbiclast::test {

struct PlanetState {
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec4> colors;
    std::vector<std::pair<std::string, glm::vec3>> markers;
    std::vector<int32_t> hits;
    std::vector<std::string> board;
};

template <typename T>
inline bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Which part differs, for the failure message; empty when none.
inline std::string difference(const PlanetState& a, const PlanetState& b) {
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

// The game scene with random sessions of real tool actions and exact snapshots of what the
// strike history keeps.
class StrikeSession : public GameSceneFixture {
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
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Within a disc inside the planet's outline in the default view, over India and the Bay
        // of Bengal, so strikes charge countries; small, so strikes overlap.
        const float r = 80.0f * std::sqrt(unit(rng));
        const float a = 6.2831853f * unit(rng);
        const glm::vec2 p{560.0f + r * std::cos(a), 480.0f + r * std::sin(a)};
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

}  // namespace orbiclast::test
