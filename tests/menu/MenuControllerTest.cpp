#include <gtest/gtest.h>

#include <algorithm>

#include "menu/JsonHelper.h"
#include "menu/MenuSceneFixture.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"
#include "support/TempDir.h"
#include "support/TestContext.h"

namespace orbiclast {
namespace {

class Menu : public test::MenuSceneFixture {};

std::vector<int> allBut(std::initializer_list<int> unlocked) {
    std::vector<int> out;
    for (int id = 0; id < MenuController::kPlanetCount; ++id) {
        if (std::find(unlocked.begin(), unlocked.end(), id) == unlocked.end()) out.push_back(id);
    }
    return out;
}

TEST_F(Menu, NothingStoredUnlocksOnlyEarth) {
    EXPECT_EQ(menu().allowedPlanets, (std::set<int>{2}));
    EXPECT_EQ(lockedButtons(), allBut({2}));
    EXPECT_FALSE(storedText().has_value());
    EXPECT_FALSE(menu().opened);
    EXPECT_FALSE(menu().subMenuParent->activeSelf());
}

TEST_F(Menu, ButtonsSitInAFourColumnGridWithPictureAndName) {
    ASSERT_EQ(menu().buttons().size(), 13u);
    struct Case {
        int id;
        float x, y;
        const char* name;
    };
    const Case cases[] = {{0, -150, 150, "Mercury"}, {3, 150, 150, "Mars"},
                          {4, -150, 50, "Jupiter"},  {9, -50, -50, "Make"},
                          {11, 150, -50, "Ceres"},   {12, -150, -150, "Eris"}};
    for (const Case& c : cases) {
        const auto& b = menu().buttons()[static_cast<size_t>(c.id)];
        EXPECT_EQ(b.planetId, c.id);
        EXPECT_EQ(b.object->name(), "Planet " + std::to_string(c.id));
        EXPECT_EQ(b.object->transform().localPosition(), glm::vec3(c.x, c.y, 0.0f)) << c.id;
        EXPECT_EQ(b.object->getComponentInChildren<Text>(true)->text, c.name);
        EXPECT_EQ(b.object->getComponentsInChildren<RawImage>(true)[0]->texture,
                  assets().menuPictures[static_cast<size_t>(c.id)]);
    }
}

TEST_F(Menu, FirstUnlockStoresBothAndSecondUnlockStoresTheSameSetAgain) {
    analytics->clear();
    menu().addAllowedPlanetAsync(5);
    EXPECT_EQ(menu().allowedPlanets, (std::set<int>{2}));  // waits for the next frame
    t.step();
    EXPECT_EQ(storedText(), "[2,5]");
    EXPECT_EQ(lockedButtons(), allBut({2, 5}));
    EXPECT_EQ(menu().planetIdToAllowAsync, -1);
    menu().addAllowedPlanet(5);
    EXPECT_EQ(storedText(), "[2,5]");
    t.step();
    EXPECT_EQ(liveSubMenuChildren(), 13);
    ASSERT_EQ(analytics->count("Planet Unlocked"), 2u);
    EXPECT_EQ(analytics->events().back().params, (AnalyticsParams{{"Planet ", "Saturn"}}));
}

TEST_F(Menu, ResetForgetsEveryUnlockButEarthsButton) {
    menu().addAllowedPlanet(7);
    menu().addAllowedPlanet(12);
    ASSERT_EQ(storedText(), "[2,7,12]");
    menu().resetPlanets();
    t.step();
    EXPECT_FALSE(storedText().has_value());
    EXPECT_TRUE(menu().allowedPlanets.empty());
    EXPECT_EQ(lockedButtons(), allBut({2}));
    // Earth's button still loads Earth.
    init().reloadPlanet(4);
    menu().openOrClose();
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Planet 2"));
    EXPECT_EQ(planet(), 2);
}

class MenuOnDisk : public Menu {
protected:
    MenuOnDisk() { storePath = dir.file("settings.json"); }

    // What a player's next start would read: the file itself, not the store in memory.
    std::optional<std::string> unlocksOnDisk() const {
        FileRead read = Files::read(storePath);
        if (read.missing) return std::nullopt;
        JsonParseResult parsed = Json::parse(read.content, storePath);
        if (!parsed || !parsed.document().is_object()) return "unreadable: " + read.content;
        const nlohmann::json& document = parsed.document();
        const auto it = document.find(MenuController::ALLOWED_PLANETS_KEY);
        if (it == document.end()) return std::nullopt;
        return it->is_string() ? it->get<std::string>() : it->dump();
    }

    test::TempDir dir;
};

// A game killed right after an unlock (or a reset) must still have it on its next start.
TEST_F(MenuOnDisk, UnlockAndResetReachTheFileInTheirOwnFrame) {
    EXPECT_EQ(unlocksOnDisk(), std::nullopt);
    menu().openOrClose();
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Planet 8"));  // no video loaded: granted next frame
    EXPECT_EQ(unlocksOnDisk(), std::nullopt);
    t.step();
    ASSERT_EQ(planet(), 8);
    EXPECT_EQ(unlocksOnDisk(), "[2,8]");

    menu().addAllowedPlanet(11);
    EXPECT_EQ(unlocksOnDisk(), "[2,8,11]");

    menu().resetPlanets();
    EXPECT_EQ(unlocksOnDisk(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(storePath));
}

TEST_F(Menu, EveryRebuildLeavesThirteenButtons) {
    for (int i = 0; i < 3; ++i) menu().addAllowedPlanet(i + 3);  // three rebuilds in one frame
    menu().resetPlanets();
    t.step();
    EXPECT_EQ(liveSubMenuChildren(), 13);
    EXPECT_EQ(menu().buttons().size(), 13u);
}

TEST_F(Menu, OnlyOpeningSendsSubMenuOpened) {
    analytics->clear();
    menu().openOrClose();
    EXPECT_TRUE(menu().opened);
    EXPECT_TRUE(menu().subMenuParent->activeSelf());
    menu().openOrClose();
    menu().close();
    menu().close();
    EXPECT_FALSE(menu().opened);
    EXPECT_FALSE(menu().subMenuParent->activeSelf());
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Sub Menu Opened"}));
}

TEST_F(Menu, VotesNameTheirFeatureAndKeepTheRoadmapOpen) {
    const std::pair<int, const char*> cases[] = {
        {1, "Terraform"}, {2, "Country Wars"}, {3, "Planet Wars"}, {4, "4"}, {0, "0"}, {-7, "-7"}};
    for (const auto& [number, name] : cases) {
        analytics->clear();
        menu().openRoadmapPanel();
        EXPECT_TRUE(menu().roadmapVisible());
        menu().voteForFeature(number);
        EXPECT_TRUE(menu().roadmapVisible()) << "the panel shows that the vote counted";
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].name, "Feature Voted");
        EXPECT_EQ(analytics->events()[0].params, (AnalyticsParams{{"Feature Voted", name}}));
    }
}

TEST_F(Menu, UnlockedButtonLoadsItsPlanetAndLockedButtonAsksForAVideo) {
    menu().addAllowedPlanet(3);
    menu().openOrClose();
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Planet 3"));
    EXPECT_FALSE(menu().opened);
    EXPECT_EQ(planet(), 3);

    menu().openOrClose();
    analytics->clear();
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Planet 8"));  // no video has loaded
    EXPECT_FALSE(menu().opened);
    EXPECT_EQ(planet(), 3);
    t.step();
    EXPECT_EQ(planet(), 8);
    EXPECT_TRUE(menu().allowedPlanets.contains(8));
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Rewarded Video Not Loaded",
                                                            "Planet Unlocked", "Planet Loaded 8"}));
}

TEST_F(Menu, QualityLabelFollowsTheQuality) {
    EXPECT_EQ(menu().qualityText->text, "Quality: HIGH");
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Settings"));
    ASSERT_TRUE(Ui::pressButton(t.scene(), "Quality"));
    EXPECT_EQ(GameInstance::getInstance().quality, "low");
    EXPECT_EQ(menu().qualityText->text, "Quality: LOW");
    EXPECT_NE(Ui::findButton(t.scene(), "Quality: LOW"), nullptr);
}

// A stored value the menu cannot fully read: it keeps what is valid, warns once, and leaves the
// stored text alone for a newer version of the game that may understand it.
TEST(MenuStoredValue, DamagedValuesNeverStopTheMenu) {
    std::string deep(300, '[');
    deep += std::string(300, ']');
    std::string big = "[3,";
    while (big.size() < (1u << 20)) big += "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\",";
    big += "4]";
    const std::string junk(1u << 20, 'x');
    struct Case {
        const char* what;
        std::string text;
        std::set<int> allowed;
        bool warns;
    };
    const Case cases[] = {
        {"object", "{}", {2}, true},
        {"string", "\"x\"", {2}, true},
        {"mixed entries", "[1,\"a\",99]", {1, 2}, true},
        {"fraction", "[3.5]", {2}, true},
        {"negative and null", "[-1,null,true,6]", {2, 6}, true},
        {"deep nesting", deep, {2}, true},
        {"1 MB array", big, {2, 3, 4}, true},
        {"1 MB of text", junk, {2}, true},
        {"truncated", "[2,5", {2}, true},
        {"overflowing number", "[5,1e309,9]", {2, 5, 9}, true},
        {"overflowing integer", "[" + std::string(400, '9') + ",4]", {2, 4}, true},
        {"overflow text in a string", "[\"1e309\",6]", {2, 6}, true},
        {"valid", "[5,9,9]", {2, 5, 9}, false},
        {"spaces", " [ 1 , 12 ] ", {1, 2, 12}, false},
    };
    const auto assets = GameAssets::loadSmall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = std::make_shared<SettingsStore>(std::string());
        store->set(MenuController::ALLOWED_PLANETS_KEY, c.text);
        Services::setSettings(store);
        Log::clearLines();
        {
            test::TestScene t(1.0f / 60.0f);
            buildGameScene(t.scene(), *assets);
            t.step();
            const auto* menu = t.scene().findObjectOfType<MenuController>(true);
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->allowedPlanets, c.allowed);
            EXPECT_EQ(menu->buttons().size(), 13u);
            EXPECT_EQ(menu->qualityText->text, "Quality: HIGH");  // start-up went on
            EXPECT_EQ(store->get(MenuController::ALLOWED_PLANETS_KEY), c.text);
            const auto lines = Log::lines();
            const auto warnings =
                std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
                    return l.find("allowed_planets value is damaged") != std::string::npos;
                });
            EXPECT_EQ(warnings, c.warns ? 1 : 0);
            for (const std::string& l : lines) EXPECT_LT(l.size(), 1000u);
        }
        test::restoreGlobalState();  // the next case starts as a new run
    }
}

TEST(MenuJson, SerializesCompactlyWithoutNullMembersAndReadsBack) {
    EXPECT_EQ(JsonHelper::SerializeObject(std::set<int>{9, 2, 5}), "[2,5,9]");
    EXPECT_EQ(JsonHelper::SerializeObject(std::set<int>{}), "[]");
    nlohmann::json withNull = {{"a", 1}, {"b", nullptr}, {"c", {{"d", nullptr}}}};
    EXPECT_EQ(JsonHelper::SerializeObject(withNull), "{\"a\":1,\"c\":{}}");
    EXPECT_EQ(JsonHelper::DeserializeObject<std::set<int>>("[5,2,5]"), (std::set<int>{2, 5}));
    std::string error;
    EXPECT_FALSE(JsonHelper::DeserializeObject<std::set<int>>("[1,\"a\"]", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(JsonHelper::DeserializeObject<std::set<int>>("[1,", &error));
}

}  // namespace
}  // namespace orbiclast
