// Missiles against a planet whose surface moves in under them: craters made while they fly,
// and the refitted, concave collider of a cratered planet.

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "tools/ToolScene.h"

namespace orbiclast {
namespace {

// Closest point of triangle abc to p (Ericson, Real-Time Collision Detection, 5.1.5).
glm::vec3 closestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b,
                            const glm::vec3& c) {
    const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const glm::vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    const glm::vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

class MissileContactTest : public test::ToolScene {
protected:
    // Distance from a world point to the planet's surface `v` (working-mesh positions),
    // triangle by triangle, without the collider's tree.
    float distanceToSurface(const std::vector<glm::vec3>& v, const glm::vec3& p) const {
        const auto& tris = hole->workingMesh()->triangles();
        const Transform& t = planet->transform();
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i + 2 < tris.size(); i += 3) {
            const glm::vec3 a = t.transformPoint(v[static_cast<size_t>(tris[i])]);
            const glm::vec3 b = t.transformPoint(v[static_cast<size_t>(tris[i + 1])]);
            const glm::vec3 c = t.transformPoint(v[static_cast<size_t>(tris[i + 2])]);
            best = std::min(best, glm::distance(p, closestOnTriangle(p, a, b, c)));
        }
        return best;
    }

    // Taps with the rocket at `screen` at the given frames (one frame down, one up).
    void tapAt(glm::vec2 screen, const std::vector<int>& frames, int runFrames) {
        for (int f = 0; f < runFrames; ++f) {
            if (std::find(frames.begin(), frames.end(), f) != frames.end()) input.press(screen);
            if (std::find(frames.begin(), frames.end(), f - 1) != frames.end()) {
                input.release(screen);
            }
            ts.step();
        }
    }
};

TEST_F(MissileContactTest, RocketsAimedBeforeAnEarlierCraterStillLandInIt) {
    // The first crater reaches the collider while the later missiles are still on their way,
    // so their target points end up above the crater floor.
    struct Case {
        const char* what;
        std::vector<int> tapFrames;
    };
    for (const Case& c : {Case{"two taps 0.8 s apart", {0, 40}},
                          Case{"ten taps 0.1 s apart", {0, 5, 10, 15, 20, 25, 30, 35, 40, 45}}}) {
        SCOPED_TRACE(c.what);
        hole->resetQuality();
        const int before = controller->missileImpacts();
        controller->selectTool("ROCKET");
        const glm::vec2 screen = screenOf(surface({0.3f, 0.25f, -1.0f}));
        tapAt(screen, c.tapFrames, 60);
        EXPECT_GT(count<Missile>(), 0u);
        ts.simulate(6.0f);
        EXPECT_EQ(count<Missile>(), 0u);
        EXPECT_EQ(controller->missileImpacts() - before, static_cast<int>(c.tapFrames.size()));
        // Every impact removes the earlier marks close by: one mark stays.
        EXPECT_EQ(markers->transform().childCount(), 1);
    }
}

TEST_F(MissileContactTest, ContactWithTheCrateredColliderComesWhereTheSurfaceIs) {
    // Craters of several depths at several places; then a missile aimed at the point where the
    // surface was before, flying in along the strike line, must touch down on the surface as
    // it is now: not above it (a stale tree) and not through it.
    struct Case {
        glm::vec3 at;
        int strikes;
    };
    const float radius = 0.05f;  // the test missile's trigger
    for (const Case& c : {Case{{0.3f, 0.25f, -1.0f}, 1}, Case{{-0.5f, 0.1f, -1.0f}, 3},
                          Case{{0.1f, -0.6f, -1.0f}, 5}, Case{{0.0f, 0.0f, -1.0f}, 2}}) {
        SCOPED_TRACE(c.strikes);
        hole->resetQuality();
        ts.simulate(0.6f);
        const int refits = collider->stats().refits;
        const int impacts = controller->missileImpacts();
        Ray ray;
        RaycastHit hit;
        ASSERT_TRUE(expectedHit(screenOf(surface(c.at)), ray, hit));
        for (int i = 0; i < c.strikes; ++i) hole->reMesh(ray.direction, hit, 0.04f);
        ts.simulate(0.6f);  // the collider takes the cratered mesh
        EXPECT_GT(collider->stats().refits, refits);
        // The surface the collider now has (the impact below craters the working mesh again).
        const std::vector<glm::vec3> surfaceNow = hole->workingVertices();

        GameObject* o =
            scene().instantiate(*controller->toolTemplate(EffectsController::ToolType::ROCKET));
        const glm::vec3 start = hit.point - ray.direction * 0.5f;
        o->transform().setPosition(start);
        const Ref<Missile> missile(o->getComponent<Missile>());
        missile->hitInfo = hit;
        missile->ray = ray;
        missile->setTargetLocation(hit.point);
        missile->startMove();
        const glm::vec3 heading = missile->direction;
        glm::vec3 last = start;
        for (int i = 0; i < 300 && missile; ++i) {
            last = missile->transform().position();
            ts.step();
        }
        ASSERT_FALSE(missile) << "no contact";
        // The step that touched, and the one before that did not.
        const glm::vec3 touch = last + heading * 0.02f;
        EXPECT_LT(distanceToSurface(surfaceNow, touch), radius + 1e-3f)
            << "a contact off the surface; |touch| " << glm::length(touch) << " |hit| "
            << glm::length(hit.point) << " travelled " << glm::distance(touch, start) << " refits "
            << collider->stats().refits << " rebuilds " << collider->stats().rebuilds;
        EXPECT_GT(distanceToSurface(surfaceNow, last), radius - 1e-3f) << "a contact missed";
        EXPECT_EQ(controller->missileImpacts(), impacts + 1);
    }
}

}  // namespace
}  // namespace orbiclast
