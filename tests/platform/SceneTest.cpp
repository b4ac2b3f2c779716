#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/Layers.h"
#include "platform/LineRenderer.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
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

// Finds by type gather every concrete type that is a T, in creation order, live and active
// only (unless asked), and the scene's renderer list follows the same rules.
TEST(Finds, ObjectsOfATypeComeInCreationOrderAcrossTheirKinds) {
    TestScene t;
    Scene& s = t.scene();
    GameObject* a = s.createObject("a");
    auto* m1 = a->addComponent<MeshRenderer>();
    auto* l1 = s.createObject("b")->addComponent<LineRenderer>();
    a->addComponent<Other>();
    GameObject* hidden = s.createObject("hidden");
    auto* m2 = hidden->addComponent<MeshRenderer>();
    hidden->setActive(false);
    auto* l2 = s.createObject("c")->addComponent<LineRenderer>();
    auto* gone = s.createObject("gone")->addComponent<MeshRenderer>();
    s.destroy(&gone->gameObject());

    EXPECT_EQ(s.findObjectsOfType<Renderer>(), (std::vector<Renderer*>{m1, l1, l2}));
    EXPECT_EQ(s.findObjectsOfType<Renderer>(true), (std::vector<Renderer*>{m1, l1, m2, l2}));
    EXPECT_EQ(s.findObjectOfType<Renderer>(), m1);
    EXPECT_EQ(s.findObjectsOfType<LineRenderer>(), (std::vector<LineRenderer*>{l1, l2}));
    EXPECT_EQ(s.findObjectOfType<Marker>(), nullptr);
    t.step();
    EXPECT_EQ(s.renderers(), (std::vector<Renderer*>{m1, l1, m2, l2}));
}

// Which edits tell the cameras that keep their pictures that a layer changed. Objects drawn
// before count; objects made since the last drawn frame are new to every camera anyway.
TEST(LayerVersions, EditsOfDrawnObjectsChangeTheirLayersAndNewObjectsDoNot) {
    constexpr int kMarks = 8;  // any layer of its own
    struct Case {
        const char* what;
        std::function<void(Scene&, GameObject& parent, GameObject& old)> edit;
        bool marksChange;
        std::optional<bool> defaultChanges;  // empty: may change (summaries may overstate)
    };
    const std::vector<Case> cases = {
        {"nothing", [](Scene&, GameObject&, GameObject&) {}, false, false},
        {"a drawn mark moved",
         [](Scene&, GameObject&, GameObject& old) {
             old.transform().setPosition({1, 0, 0});
         },
         true, false},
        {"a drawn mark removed", [](Scene& s, GameObject&, GameObject& old) { s.destroy(&old); },
         true, false},
        {"a drawn mark's renderer removed",
         [](Scene& s, GameObject&, GameObject& old) {
             s.destroy(old.getComponent<MeshRenderer>());
         },
         true, false},
        {"a drawn mark deactivated",
         [](Scene&, GameObject&, GameObject& old) { old.setActive(false); }, true, false},
        {"a drawn mark's renderer switched off",
         [](Scene&, GameObject&, GameObject& old) {
             old.getComponent<MeshRenderer>()->setEnabled(false);
         },
         true, false},
        {"a drawn mark given another mesh",
         [](Scene&, GameObject&, GameObject& old) {
             old.getComponent<MeshFilter>()->setSharedMesh(std::make_shared<Mesh>());
         },
         true, false},
        {"a drawn mark moved to the default layer",
         [](Scene&, GameObject&, GameObject& old) { old.setLayer(Layers::kDefault); }, true, true},
        {"the marks' parent moved",
         [](Scene&, GameObject& parent, GameObject&) {
             parent.transform().translate({0, 1, 0});
         },
         true, std::nullopt},
        {"a new mark made, placed, switched and removed",
         [](Scene& s, GameObject& parent, GameObject&) {
             GameObject* m = s.createObject("new", &parent.transform());
             m->addComponent<MeshFilter>();
             m->addComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>());
             m->setLayer(kMarks);
             m->transform().setPosition({0, 2, 0});
             m->setActive(false);
             s.destroy(m);
         },
         false, false},
        {"an object of another layer moved",
         [](Scene& s, GameObject&, GameObject&) {
             s.find("planet")->transform().setPosition({0, 0, 3});
         },
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScene t;
        Scene& s = t.scene();
        s.createObject("planet")->addComponent<MeshRenderer>();
        GameObject* parent = s.createObject("DamagePrefabParent");
        parent->setLayer(kMarks);
        GameObject* old = s.createObject("old", &parent->transform());
        old->addComponent<MeshFilter>();
        old->addComponent<MeshRenderer>();
        old->setLayer(kMarks);
        t.step();
        s.markRendered();
        const uint64_t marks = s.layerVersion(kMarks), others = s.layerVersion(Layers::kDefault);
        c.edit(s, *parent, *old);
        t.step();
        EXPECT_EQ(s.layerVersion(kMarks) != marks, c.marksChange);
        if (c.defaultChanges) {
            EXPECT_EQ(s.layerVersion(Layers::kDefault) != others, *c.defaultChanges);
        }
    }
}

}  // namespace
}  // namespace orbiclast
