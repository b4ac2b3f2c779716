// The marker plane's index against the plain walk over the parent's children it stands for.

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <random>
#include <string>
#include <vector>

#include "deformation/DamageMarkers.h"
#include "platform/Layers.h"
#include "platform/Material.h"
#include "platform/MeshBatch.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/Template.h"
#include "support/TestScene.h"
#include "tools/EffectsController.h"

namespace orbiclast {
namespace {

// What every radius query must equal: the walk over the direct children, in child order.
std::vector<GameObject*> walk(GameObject& parent, const glm::vec3& p, float r,
                              std::string_view excluding) {
    std::vector<GameObject*> out;
    for (Transform* child : parent.transform().children()) {
        GameObject& o = child->gameObject();
        // A destroyed object can still be listed as a child until the frame ends, so it is skipped
        // by its flag.
        if (o.isDestroyed()) continue;
        // The empty case needs its own check: find with an empty string matches at position 0 of
        // every name and would exclude every child.
        if (!excluding.empty() && o.name().find(excluding) != std::string::npos) continue;
        // Strictly less, so a marker exactly at distance r is not found.
        if (glm::distance(child->position(), p) < r) out.push_back(&o);
    }
    return out;
}

// One random scenario for the index test. The fields are filled by position in kCases, so a new
// one belongs at the end with a default, as extraNames has.
struct IndexCase {
    const char* name;
    unsigned seed;
    int rounds;
    int insertsPerRound;
    float removeShare;  // of the live markers, destroyed each round
    float spread;       // markers lie within this of the plane's centre (more: off the plane)
    float zSpread;
    bool clustered;        // most markers near a few points, as the beams lay them
    bool outsideChildren;  // some children come under the parent without the index
    int extraNames = 0;    // marker names beyond the tools' own (more than the index has grids)
};

// The rows differ in what they strain. In the heavy removals row, for example, a round keeps about
// 0.4 * (n + 100) of n markers before the query-driven removal, so the count settles near 67 at
// most instead of growing.
const IndexCase kCases[] = {
    {"spread over the plane", 1, 8, 300, 0.1f, 2.3f, 0.0f, false, false},
    {"dense tracks", 2, 8, 400, 0.2f, 2.3f, 0.0f, true, false},
    {"off the plane and out of it in z", 3, 6, 200, 0.3f, 4.0f, 0.4f, false, false},
    {"children added behind its back", 4, 6, 150, 0.15f, 2.3f, 0.1f, true, true},
    {"heavy removals", 5, 10, 100, 0.6f, 1.0f, 0.0f, true, false},
    {"many names", 6, 6, 300, 0.2f, 2.3f, 0.1f, true, true, 9},
};

// Runs each case as rounds of inserting, destroying and stepping a frame, and compares the index
// with the child walk after each stage. Results must match in order as well as in content.
TEST(DamageMarkersIndex, QueriesGiveExactlyTheChildWalk) {
    // An empty entry excludes nothing, while "dmg_" excludes every name containing that prefix.
    // "dmg_other_7" only matches in the case with nine extra names; in the others no such marker
    // exists.
    const std::string_view exclusions[] = {
        {}, DamageMarkers::kLaserMarker, DamageMarkers::kWaterMarker, "dmg_", "dmg_other_7"};
    for (const IndexCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<TemplateRef> kinds = {
            makeTemplate(std::string(DamageMarkers::kLaserMarker), [](GameObject&) {}),
            makeTemplate(std::string(DamageMarkers::kIceMarker), [](GameObject&) {}),
            makeTemplate(std::string(DamageMarkers::kWaterMarker), [](GameObject&) {}),
            makeTemplate(std::string(DamageMarkers::kRocketMarker), [](GameObject&) {}),
        };
        for (int i = 0; i < c.extraNames; ++i) {
            kinds.push_back(makeTemplate("dmg_other_" + std::to_string(i), [](GameObject&) {}));
        }
        test::TestScene ts;
        GameObject* parent = ts.scene().createObject("DamagePrefabParent");
        parent->setTag("DamagePrefabParent");
        DamageMarkers* plane = DamageMarkers::of(*parent);
        std::mt19937 rng(c.seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        // Has to be built after the extra kinds are added, as the range is fixed from the size of
        // the list here.
        std::uniform_int_distribution<size_t> kind(0, kinds.size() - 1);
        std::vector<glm::vec3> centres;
        for (int i = 0; i < 4; ++i) centres.emplace_back(unit(rng) * 2.0f, unit(rng) * 2.0f, 0.0f);
        auto somewhere = [&] {
            glm::vec3 p(unit(rng) * c.spread, unit(rng) * c.spread, unit(rng) * c.zSpread);
            // unit is uniform over -1 to 1, so a value below 0.6 comes up 80 percent of the time.
            // Those markers move to within 0.15 per axis of a centre with z at 0, and zSpread then
            // affects only the remaining fifth.
            if (c.clustered && unit(rng) < 0.6f) {
                p = centres[kind(rng) % centres.size()] +
                    0.15f * glm::vec3(unit(rng), unit(rng), 0.0f);
            }
            return p;
        };
        auto check = [&](const char* when) {
            // The choices below cycle with periods 3, 4 and 5. These share no factor, so the 40
            // queries are 40 different combinations of point, radius and exclusion.
            for (int q = 0; q < 40; ++q) {
                const glm::vec3 p =
                    q % 3 == 0 ? glm::vec3(somewhere().x, somewhere().y, 0.0f) : somewhere();
                // A quarter of the radii are 0.1, a quarter 0.3, and the rest random from 0.05 to
                // 0.65.
                const float r =
                    q % 4 == 0 ? 0.1f : (q % 4 == 1 ? 0.3f : 0.05f + 0.6f * std::abs(unit(rng)));
                const std::string_view ex = exclusions[static_cast<size_t>(q) % 5];
                std::vector<GameObject*> got;
                plane->within(p, r, ex, got);
                ASSERT_EQ(got, walk(*parent, p, r, ex)) << when << ": query " << q << " r " << r;
            }
        };
        for (int round = 0; round < c.rounds; ++round) {
            for (int i = 0; i < c.insertsPerRound; ++i) {
                // With 150 inserts this takes i = 0, 7, ... 147, which is 22 children per round
                // that never pass through create.
                if (c.outsideChildren && i % 7 == 0) {
                    GameObject* o = ts.scene().instantiate(*kinds[kind(rng)]);
                    o->transform().setPosition(somewhere());
                    o->transform().setParent(&parent->transform(), true);
                } else {
                    plane->create(*kinds[kind(rng)], somewhere());
                }
            }
            check("after inserts");
            // A radius of 1e9 with no exclusion lists every live child. Collecting them first
            // keeps the destroying apart from the walk over the children.
            std::vector<GameObject*> all = walk(*parent, glm::vec3(0.0f), 1e9f, {});
            for (GameObject* o : all) {
                // The absolute value is uniform from 0 to 1, so removeShare is directly the chance
                // of being destroyed.
                if (std::abs(unit(rng)) < c.removeShare) ts.scene().destroy(o);
            }
            check("with removals pending");
            // A query-driven removal too, as the tools make them.
            plane->destroyWithin(somewhere(), 0.3f, exclusions[static_cast<size_t>(round) % 5]);
            ts.step();
            check("after the frame");
            // Once the frame has ended, destroyed markers must be gone from both counts, and
            // children added without the index must be in both.
            EXPECT_EQ(plane->size(), static_cast<size_t>(parent->transform().childCount()));
        }
    }
}

TEST(DamageMarkersIndex, DestroyWithinDestroysInChildOrder) {
    test::TestScene ts;
    GameObject* parent = ts.scene().createObject("DamagePrefabParent");
    DamageMarkers* plane = DamageMarkers::of(*parent);
    const TemplateRef t = makeTemplate("dmg_rocket", [](GameObject&) {});
    // Laid so that grid cells and child order disagree.
    const glm::vec3 points[] = {{0.25f, 0.0f, 0.0f},
                                {-0.25f, 0.0f, 0.0f},
                                {0.0f, 0.2f, 0.0f},
                                {0.0f, -0.2f, 0.1f},
                                {0.05f, 0.0f, 0.0f}};
    std::vector<GameObject*> made;
    for (const glm::vec3& p : points) made.push_back(plane->create(*t, p));
    std::vector<GameObject*> found;
    plane->within(glm::vec3(0.0f), 0.3f, {}, found);
    EXPECT_EQ(found, made);
    EXPECT_EQ(plane->destroyWithin(glm::vec3(0.0f), 0.3f), made.size());
    // The objects may still be read here because the frame has not ended; the pointers are not
    // used after the step below.
    for (GameObject* o : made) {
        EXPECT_TRUE(o->isDestroyed());
        EXPECT_EQ(o->layer(), EffectsController::kDeformationLayer);
    }
    ts.step();
    EXPECT_EQ(plane->size(), 0u);
    EXPECT_EQ(parent->transform().childCount(), 0);
}

// Markers whose template is registered with its look carry no renderer: the plane's batch
// draws one copy per live marker, however the marker goes.
TEST(DamageMarkersIndex, MarkersOfATemplateWithALookAreDrawnByThePlaneWhileTheyLive) {
    test::TestScene ts;
    GameObject* parent = ts.scene().createObject("DamagePrefabParent");
    DamageMarkers* plane = DamageMarkers::of(*parent);
    auto quad = std::make_shared<Mesh>("quad");
    quad->setVertices({{-0.1f, -0.1f, 0}, {-0.1f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, -0.1f, 0}});
    quad->setTriangles({0, 1, 2, 0, 2, 3});
    auto material = std::make_shared<Material>("Sprites/Default");
    const TemplateRef drawn = DamageMarkers::registered(
        makeTemplate("dmg_test_drawn", [](GameObject&) { FAIL() << "built for a drawn marker"; }),
        quad, material);
    const TemplateRef own = makeTemplate("dmg_test_own", [quad, material](GameObject& root) {
        root.addComponent<MeshFilter>()->setSharedMesh(quad);
        root.addComponent<MeshRenderer>()->setSharedMaterial(material);
    });
    std::vector<GameObject*> made;
    for (int i = 0; i < 12; ++i) {
        const glm::vec3 p(-1.0f + 0.2f * static_cast<float>(i), 0.5f, 0.0f);
        // Indices 3, 7 and 11 get the template that builds its own renderer; the other nine are
        // drawn by the batch.
        made.push_back(plane->create(i % 4 == 3 ? *own : *drawn, p));
    }
    ts.step();
    auto* batch = parent->getComponent<MeshBatch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->size(), 9u);
    EXPECT_EQ(made[0]->name(), "dmg_test_drawn(Clone)");
    EXPECT_EQ(made[0]->layer(), EffectsController::kDeformationLayer);
    EXPECT_EQ(made[0]->transform().position(), glm::vec3(-1.0f, 0.5f, 0.0f));
    EXPECT_EQ(made[0]->getComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(made[3]->getComponent<MeshRenderer>(), nullptr);

    // By a query, by a direct destroy after the marker was moved, by an index rebuild that
    // keeps the survivors' copies.
    EXPECT_EQ(plane->destroyWithin({-1.0f, 0.5f, 0.0f}, 0.25f), 2u);
    // Moving the marker first means its copy cannot be found by the place where it was created.
    made[5]->transform().setPosition({2.0f, -2.0f, 0.0f});
    ts.scene().destroy(made[5]);
    ts.step();
    EXPECT_EQ(batch->size(), 6u);
    // Three of the twelve markers are gone: nine remain, six drawn by the batch and three with
    // their own renderers.
    EXPECT_EQ(plane->size(), 9u);
    // Changes the child order without telling the plane, so the rebuild has a new order to take
    // in.
    made[11]->transform().setSiblingIndex(0);
    plane->reindex();
    EXPECT_EQ(batch->size(), 6u);
    // As a planet reload empties the parent.
    for (Transform* child : parent->transform().children())
        ts.scene().destroy(&child->gameObject());
    ts.step();
    EXPECT_EQ(batch->size(), 0u);
    EXPECT_EQ(plane->size(), 0u);
}

TEST(DamageMarkersIndex, KindsAreToldApartByName) {
    const struct {
        const char* name;
        const char* kind;
    } cases[] = {
        {"dmg_prefab_laser(Clone)", "laser"}, {"dmg_ice_frost(Clone)", "ice"},
        {"dmg_water_wet(Clone)", "water"},    {"dmg_rocket(Clone)", "rocket"},
        {"dmg_ship_burn(Clone)", "ship"},     {"something else", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DamageMarkers::kindOf(c.name), c.kind) << c.name;
    // No kind's template name is part of another kind's marker names.
    const std::string_view names[] = {DamageMarkers::kLaserMarker, DamageMarkers::kIceMarker,
                                      DamageMarkers::kWaterMarker, DamageMarkers::kRocketMarker,
                                      DamageMarkers::kShipMarker};
    // Exclusions match by substring, so if one template name were contained in another kind's
    // marker name, excluding the first would also hide the second. Containment is not symmetric,
    // hence both orders of each pair are tried.
    for (std::string_view a : names) {
        for (std::string_view b : names) {
            if (a == b) continue;
            EXPECT_EQ((std::string(b) + "(Clone)").find(a), std::string::npos) << a << " in " << b;
        }
    }
}

}  // namespace
}  // namespace orbiclast
