#include <gtest/gtest.h>

#include "platform/Random.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

using test::TestScene;

struct Marker : Component {
    int value = 0;
    int valueAtAwake = -1;
    void awake() override { valueAtAwake = value; }
};
struct Other : Component {};

TEST(Templates, InstancesAreNamedCloneAndAwakeAfterTheBuild) {
    TestScene t;
    const TemplateRef tmpl = makeTemplate("missile", [](GameObject& root) {
        root.addComponent<Marker>()->value = 7;
        root.setTag("projectile");
    });
    GameObject* a = t.scene().instantiate(*tmpl);
    GameObject* b = t.scene().instantiate(*tmpl, {1, 2, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(a->name(), "missile(Clone)");
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getComponent<Marker>()->valueAtAwake, 7);
    EXPECT_EQ(b->transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(t.scene().findGameObjectsWithTag("projectile").size(), 2u);
}

TEST(Finds, ComponentsInChildrenComeInChildOrder) {
    TestScene t;
    GameObject* root = t.scene().createObject("root");
    GameObject* c1 = t.scene().createObject("c1", &root->transform());
    GameObject* c2 = t.scene().createObject("c2", &root->transform());
    GameObject* c11 = t.scene().createObject("c11", &c1->transform());
    c2->addComponent<Marker>()->value = 2;
    c11->addComponent<Marker>()->value = 11;
    root->addComponent<Other>();
    c1->setTag("hole_maker");
    const auto found = root->getComponentsInChildren<Marker>();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->value, 11);
    EXPECT_EQ(found[1]->value, 2);
    EXPECT_EQ(root->getComponentInChildren<Marker>()->value, 11);
    EXPECT_NE(c11->getComponentInParent<Other>(), nullptr);
    EXPECT_EQ(t.scene().findWithTag("hole_maker"), c1);
    EXPECT_EQ(t.scene().find("c2"), c2);
    c1->setActive(false);
    EXPECT_EQ(root->getComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->getComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(t.scene().findWithTag("hole_maker"), nullptr);
    EXPECT_EQ(t.scene().findObjectsOfType<Marker>().size(), 1u);
}

TEST(SceneLoad, KeepsSingleInstancesAndReplacesTheRest) {
    Scene::registerBuilder("test-a", [](Scene& s) { s.createObject("from-a"); });
    Scene::registerBuilder("test-b", [](Scene& s) { s.createObject("from-b"); });
    TestScene t;
    ASSERT_TRUE(t.scene().load("test-a"));
    GameObject* music = t.scene().createObject("music");
    t.scene().dontDestroyOnLoad(music);
    Ref<GameObject> keep(music);
    t.scene().requestLoad("test-b");
    EXPECT_NE(t.scene().find("from-a"), nullptr);
    t.step();
    EXPECT_EQ(t.scene().name(), "test-b");
    EXPECT_EQ(t.scene().find("from-a"), nullptr);
    EXPECT_NE(t.scene().find("from-b"), nullptr);
    EXPECT_TRUE(keep);
    EXPECT_FALSE(t.scene().load("no-such-scene"));
    EXPECT_NE(t.scene().find("from-b"), nullptr);
}

TEST(RandomNumbers, RangesHonourTheirBoundsAndSeedsReplay) {
    Rng a(42);
    Rng b(42);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 5000; ++i) {
        const int v = a.range(1, 99);
        ASSERT_EQ(v, b.range(1, 99));
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 99);
        sawLow |= v == 1;
        sawHigh |= v == 98;
        const float f = a.range(-2.0f, 3.0f);
        b.range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(a.range(5, 5), 5);
}

}  // namespace
}  // namespace orbiclast
