// The tool list as the game builds it: every tool's template spawns that tool's component, and
// the beams lay markers of their own kind.

#include <gtest/gtest.h>

#include <functional>

#include "content/AssetLoader.h"
#include "content/GameAssets.h"
#include "content/ToolList.h"
#include "platform/LineRenderer.h"
#include "support/TestScene.h"
#include "tools/Bomb.h"
#include "tools/DamageMarkers.h"
#include "tools/IceLaser.h"
#include "tools/Laser.h"
#include "tools/Missile.h"
#include "tools/Repair.h"
#include "tools/WaterLaser.h"

namespace orbiclast {
namespace {

using ToolType = EffectsController::ToolType;

const GameAssets& smallAssets() {
    static const std::shared_ptr<GameAssets> shared = [] {
        AssetSettings settings;
        settings.planetWidth = 64;
        settings.planetHeight = 32;
        settings.cloudWidth = 16;
        settings.cloudHeight = 8;
        settings.ringWidth = 16;
        settings.markerSize = 16;
        settings.iconSize = 16;
        settings.useCache = false;
        return GameAssets::from(AssetLoader::generate(settings), GameAssets::quietSounds());
    }();
    return *shared;
}

// The marker template a beam lays, or null.
const Template* markerOf(const GameObject& o) {
    if (auto* l = o.getComponent<Laser>()) return l->markerTemplate.get();
    if (auto* m = o.getComponent<MarkingBeam>()) return m->markerTemplate.get();
    return nullptr;
}

TEST(ToolList, EachToolSpawnsItsOwnComponent) {
    struct Case {
        ToolType tool;
        std::function<bool(const GameObject&)> carries;
        std::string_view marker;  // empty: lays none of its own
    };
    const Case cases[] = {
        {ToolType::ROCKET,
         [](const GameObject& o) { return o.getComponent<Missile>() != nullptr; },
         {}},
        {ToolType::BOMB, [](const GameObject& o) { return o.getComponent<Bomb>() != nullptr; }, {}},
        {ToolType::LASER, [](const GameObject& o) { return o.getComponent<Laser>() != nullptr; },
         DamageMarkers::kLaserMarker},
        {ToolType::ICE_LASER,
         [](const GameObject& o) { return o.getComponent<IceLaser>() != nullptr; },
         DamageMarkers::kIceMarker},
        {ToolType::WATER_LASER,
         [](const GameObject& o) { return o.getComponent<WaterLaser>() != nullptr; },
         DamageMarkers::kWaterMarker},
        {ToolType::REPAIR,
         [](const GameObject& o) { return o.getComponent<Repair>() != nullptr; },
         {}},
    };
    test::TestScene ts;
    for (const Case& c : cases) {
        const GameTool& tool = gameTools()[static_cast<size_t>(c.tool)];
        SCOPED_TRACE(tool.label);
        EXPECT_EQ(tool.type, c.tool);
        ASSERT_NE(tool.makeTemplate, nullptr);
        const TemplateRef made = tool.makeTemplate(smallAssets());
        GameObject* o = ts.scene().instantiate(*made);
        EXPECT_TRUE(c.carries(*o));
        const Template* marker = markerOf(*o);
        if (c.marker.empty()) {
            EXPECT_EQ(marker, nullptr);
        } else {
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->name, c.marker);
        }
        if (auto* beam = o->getComponent<Beam>()) {
            EXPECT_NE(o->getComponent<LineRenderer>(), nullptr);
            EXPECT_NE(beam->endVFX.get(), nullptr);
        }
    }
    // Tools that do nothing spawn nothing.
    EXPECT_EQ(gameTools()[0].makeTemplate, nullptr);
    EXPECT_EQ(gameTools()[1].makeTemplate, nullptr);
}

}  // namespace
}  // namespace orbiclast
