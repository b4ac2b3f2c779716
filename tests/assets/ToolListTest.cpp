// The tool list as the game builds it: every tool's template spawns that tool's component, and
// the beams lay markers of their own kind.

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "assets/AssetLoader.h"
#include "assets/GameAssets.h"
#include "assets/ToolList.h"
#include "deformation/DamageMarkers.h"
#include "game/GameSceneFixture.h"
#include "platform/LineRenderer.h"
#include "platform/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "scenes/StateDump.h"
#include "support/TestScene.h"
#include "tools/Bomb.h"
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

// The game's scene as the player meets the tool list.
class ToolListInGame : public test::GameSceneFixture {
protected:
    EffectsController& controller() {
        auto* c = t.scene().findObjectOfType<EffectsController>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    std::string dumpedTool() {
        return nlohmann::json::parse(dumpGameState(t.scene()))["selectedTool"].get<std::string>();
    }
    static const GameObject* childNamed(const GameObject& parent, std::string_view name) {
        for (const Transform* c : parent.transform().children()) {
            if (c->gameObject().name() == name) return &c->gameObject();
        }
        return nullptr;
    }
    // Selects a tool other than `tool`, so that the next selection is seen to change it.
    void selectAnotherThan(size_t tool) { controller().selectTool(tool == 0 ? "1" : "0"); }
};

// Every entry of the list reaches the player the same way, so a tool added to the list is checked
// here without a line of its own: a button on the bar in list order with its label and icon, its
// key (shown on a badge), its name in selectTool in any case, in the analytics event and in the
// state dump.
TEST_F(ToolListInGame, EveryToolIsOnTheBarByKeyByNameAndInTheDump) {
    const std::vector<GameTool>& list = gameTools();
    const GameObject* bar = t.scene().find("ToolBar", true);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->transform().childCount(), static_cast<int>(list.size()));
    ASSERT_EQ(controller().tools.size(), list.size());
    ASSERT_EQ(assets().toolIcons.size(), list.size());
    std::set<std::string> names;
    for (size_t i = 0; i < list.size(); ++i) {
        const GameTool& tool = list[i];
        SCOPED_TRACE(tool.name);
        const auto number = static_cast<ToolType>(i);
        EXPECT_TRUE(names.insert(tool.name).second);

        GameObject& button = bar->transform().children()[i]->gameObject();
        EXPECT_EQ(button.name(), tool.label);
        ASSERT_EQ(Ui::findButton(t.scene(), tool.label), button.getComponent<Button>());
        const GameObject* icon = childNamed(button, "Icon");
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->getComponent<Image>()->sprite, nullptr);
        EXPECT_EQ(icon->getComponent<Image>()->sprite, assets().toolIcons[i]);

        selectAnotherThan(i);
        analytics->clear();
        ASSERT_TRUE(Ui::pressButton(t.scene(), tool.label));
        EXPECT_EQ(controller().selectedTool, number);
        EXPECT_EQ(analytics->names(),
                  std::vector<std::string>{std::string("Weapon Choosen ") + tool.name});
        EXPECT_EQ(dumpedTool(), tool.name);

        std::string lower = tool.name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        selectAnotherThan(i);
        controller().selectTool(lower);
        EXPECT_EQ(controller().selectedTool, number);
        EXPECT_EQ(controller().toolName(number), tool.name);

        if (tool.key == Key::Unknown) continue;
        const GameObject* badge = childNamed(button, "Key");
        ASSERT_NE(badge, nullptr);
        const GameObject* digit = childNamed(*badge, "Label");
        const Text* shown = digit ? digit->getComponent<Text>() : nullptr;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text, keyName(tool.key));
        selectAnotherThan(i);
        frameWith([&](InputState& in) { in.keyDown(tool.key); });
        frameWith([&](InputState& in) { in.keyUp(tool.key); });
        EXPECT_EQ(controller().selectedTool, number);
        EXPECT_EQ(dumpedTool(), tool.name);
    }
}

// The game's own tools keep their names, numbers and keys 1-9 and 0 in bar order.
TEST(ToolList, TheGamesToolsKeepTheirNamesNumbersAndKeys) {
    const struct {
        const char* name;
        const char* label;
        Key key;
    } expected[] = {
        {"WATER", "Water", Key::Num1},         {"OXYGEN", "Oxygen", Key::Num2},
        {"ROCKET", "Rocket", Key::Num3},       {"LASER", "Laser", Key::Num4},
        {"ICE_LASER", "Ice Laser", Key::Num5}, {"REPAIR", "Repair", Key::Num6},
        {"BOMB", "Bomb", Key::Num7},           {"ALLIEN_SHIP", "Alien Ship", Key::Num8},
        {"SKULL", "Skull", Key::Num9},         {"WATER_LASER", "Water Laser", Key::Num0},
    };
    ASSERT_GE(gameTools().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const GameTool& tool = gameTools()[i];
        EXPECT_EQ(static_cast<size_t>(tool.type), i);
        EXPECT_STREQ(tool.name, expected[i].name);
        EXPECT_STREQ(tool.label, expected[i].label);
        EXPECT_EQ(tool.key, expected[i].key) << tool.name;
    }
}

}  // namespace
}  // namespace orbiclast
