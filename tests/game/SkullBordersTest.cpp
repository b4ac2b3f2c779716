// The country borders follow the planet's shape once the skull has replaced it.
#include <glm/geometric.hpp>
#include <limits>
#include <vector>

#include "assets/AttackerMeshes.h"
#include "countries/CountryFinder.h"
#include "deformation/MakeHole.h"
#include "game/GameSceneFixture.h"
#include "platform/LineRenderer.h"

namespace orbiclast {
namespace {

using SkullBorders = test::GameSceneFixture;

// Every 97th border point, in world space.
std::vector<glm::vec3> borderSample(const CountryFinder& finder) {
    std::vector<glm::vec3> points;
    size_t n = 0;
    for (LineRenderer* line : finder.mapParent()->getComponentsInChildren<LineRenderer>(true)) {
        for (const glm::vec3& p : line->positions()) {
            if (n++ % 97 == 0) points.push_back(line->transform().transformPoint(p));
        }
    }
    return points;
}

TEST_F(SkullBorders, LieOnTheSkullOnceItHasReplacedThePlanet) {
    GameObject* planet = t.scene().find("SPlanet");
    ASSERT_NE(planet, nullptr);
    auto* finder = planet->getComponent<CountryFinder>();
    ASSERT_NE(finder, nullptr);
    ASSERT_NE(finder->mapParent(), nullptr);
    for (const glm::vec3& p : borderSample(*finder)) ASSERT_NEAR(glm::length(p), 2.0f, 0.01f);

    // What the skull's last frame does: its mesh becomes the planet's, then isSkull is set.
    auto skull = std::make_shared<Mesh>(*AttackerMeshes::skull());
    planet->getComponent<MakeHole>()->changeMesh(skull, true);
    GameInstance::getInstance().isSkull = true;
    t.step();

    std::vector<glm::vec3> corners;
    for (const glm::vec3& v : skull->vertices())
        corners.push_back(planet->transform().transformPoint(v));
    const std::vector<glm::vec3> sample = borderSample(*finder);
    ASSERT_GT(sample.size(), 100u);
    size_t onSkull = 0;
    for (const glm::vec3& p : sample) {
        float nearest = std::numeric_limits<float>::max();
        for (const glm::vec3& c : corners) nearest = std::min(nearest, glm::distance(p, c));
        // Within a triangle's reach of the skull's surface (its edges are about 0.1 long).
        onSkull += nearest < 0.15f;
    }
    EXPECT_EQ(onSkull, sample.size());
}

}  // namespace
}  // namespace orbiclast
