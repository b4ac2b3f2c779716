#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Template.h"
#include "platform/Time.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

using test::RecordingComponent;
using test::TestScene;
using Journal = std::vector<std::string>;

Journal only(const Journal& j, const std::string& prefix) {
    Journal out;
    for (const auto& e : j) {
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
}

TEST(Lifecycle, FrameOrderIsFixedUpdateUpdateDelayedLateUpdateThenDestruction) {
    TestScene t(0.02f);
    Journal j;
    auto* c = t.scene().createObject("a")->addComponent<RecordingComponent>(&j, "a");
    c->invoke("tick", 0.0f);
    c->onUpdate = [&] { t.scene().destroy(&c->gameObject()); };
    t.step();
    EXPECT_EQ(j, (Journal{"a.awake", "a.start", "a.fixedUpdate", "a.update", "a.onDestroy"}));
    // Destroyed during update: the due call and lateUpdate never reach it.
    EXPECT_EQ(t.scene().find("a"), nullptr);
}

TEST(Lifecycle, DelayedCallsRunBetweenUpdateAndLateUpdate) {
    TestScene t(0.02f);
    Journal j;
    auto* c = t.scene().createObject("a")->addComponent<RecordingComponent>(&j, "a");
    c->invoke("tick", 0.0f);
    t.step();
    EXPECT_EQ(
        j, (Journal{"a.awake", "a.start", "a.fixedUpdate", "a.update", "a.tick", "a.lateUpdate"}));
}

TEST(Lifecycle, ComponentCreatedMidFrameStartsBeforeItsFirstUpdate) {
    TestScene t(0.02f);
    Journal j;
    auto* spawner = t.scene().createObject("spawner")->addComponent<RecordingComponent>(&j, "s");
    bool spawned = false;
    spawner->onUpdate = [&] {
        if (spawned) return;
        spawned = true;
        t.scene().createObject("child")->addComponent<RecordingComponent>(&j, "c");
    };
    t.step(2);
    const Journal child = only(j, "c.");
    ASSERT_GE(child.size(), 4u);
    EXPECT_EQ(child[0], "c.awake");
    EXPECT_EQ(child[1], "c.start");
    // No update in the frame it was made; its first update follows its start.
    const auto firstUpdate = std::find(j.begin(), j.end(), "c.update");
    const auto start = std::find(j.begin(), j.end(), "c.start");
    ASSERT_NE(firstUpdate, j.end());
    EXPECT_LT(start, firstUpdate);
    EXPECT_EQ(std::count(j.begin(), j.end(), "c.update"), 1);
}

TEST(Lifecycle, ManyInstancesMadeInOneFrameAwakeOnceAndStartInCreationOrder) {
    TestScene t(0.02f);
    Journal j;
    constexpr int kCount = 300;
    int made = 0;
    const TemplateRef tmpl = makeTemplate("marker", [&](GameObject& root) {
        root.addComponent<RecordingComponent>(&j, "m" + std::to_string(made));
        if (made % 100 == 7) root.setActive(false);  // held back until switched on
    });
    std::vector<GameObject*> instances;
    bool awokeAtCreation = true;
    auto* spawner = t.scene().createObject("spawner")->addComponent<RecordingComponent>(&j, "s");
    spawner->onUpdate = [&] {
        for (; made < kCount; ++made) {
            instances.push_back(t.scene().instantiate(*tmpl));
            const bool heldBack = made % 100 == 7;
            if (!heldBack && j.back() != "m" + std::to_string(made) + ".awake") {
                awokeAtCreation = false;
            }
        }
    };
    t.step(2);
    for (GameObject* o : instances) {
        if (!o->activeSelf()) o->setActive(true);
    }
    t.step();
    EXPECT_TRUE(awokeAtCreation);
    Journal starts;
    for (int k = 0; k < kCount; ++k) {
        const std::string m = "m" + std::to_string(k);
        SCOPED_TRACE(m);
        EXPECT_EQ(std::count(j.begin(), j.end(), m + ".awake"), 1);
        const auto start = std::find(j.begin(), j.end(), m + ".start");
        ASSERT_NE(start, j.end());
        EXPECT_EQ(std::count(start, j.end(), m + ".start"), 1);
        EXPECT_LT(start, std::find(j.begin(), j.end(), m + ".update"));
        if (k % 100 != 7) starts.push_back(*start);
    }
    // Those made together start together, in the order they were made.
    Journal order;
    for (const auto& e : only(j, "m")) {
        if (e.size() > 6 && e.compare(e.size() - 6, 6, ".start") == 0) order.push_back(e);
    }
    order.resize(starts.size());
    EXPECT_EQ(order, starts);
}

TEST(Lifecycle, DestroyedObjectLeavesFindsAndChildListsAtEndOfFrame) {
    TestScene t(0.02f);
    Journal j;
    GameObject* parent = t.scene().createObject("parent");
    GameObject* victim = t.scene().createObject("victim", &parent->transform());
    victim->setTag("doomed");
    victim->addComponent<RecordingComponent>(&j, "v");
    GameObject* killer = t.scene().createObject("killer");
    auto* k = killer->addComponent<RecordingComponent>(&j, "k");
    bool seenDuringFrame = false;
    k->onUpdate = [&] {
        if (Time::frameCount() != 2) return;
        t.scene().destroy(victim);
        seenDuringFrame = t.scene().find("victim") != nullptr &&
                          parent->transform().childCount() == 1 &&
                          t.scene().findWithTag("doomed") != nullptr;
    };
    t.step();
    j.clear();
    t.step();
    EXPECT_TRUE(seenDuringFrame);
    EXPECT_EQ(t.scene().find("victim"), nullptr);
    EXPECT_EQ(t.scene().findWithTag("doomed"), nullptr);
    EXPECT_EQ(parent->transform().childCount(), 0);
    // The victim updated before the killer in frame 2 (creation order) but got nothing after.
    EXPECT_EQ(only(j, "v."), (Journal{"v.fixedUpdate", "v.update", "v.onDestroy"}));
    t.step();
    EXPECT_TRUE(only(j, "v.").size() == 3u);
}

TEST(Lifecycle, DestroyingAParentStopsItsChildrenToo) {
    TestScene t;
    Journal j;
    GameObject* parent = t.scene().createObject("parent");
    GameObject* child = t.scene().createObject("child", &parent->transform());
    child->addComponent<RecordingComponent>(&j, "c");
    t.step();
    t.scene().destroy(parent);
    j.clear();
    t.step();
    EXPECT_EQ(j, (Journal{"c.onDestroy"}));
    EXPECT_EQ(t.scene().find("child"), nullptr);
}

TEST(Lifecycle, InactiveParentHoldsBackStartAndUpdatesOfChildren) {
    TestScene t;
    Journal j;
    GameObject* parent = t.scene().createObject("parent");
    parent->setActive(false);
    GameObject* child = t.scene().createObject("child", &parent->transform());
    child->addComponent<RecordingComponent>(&j, "c");
    t.step(3);
    EXPECT_TRUE(j.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(t.scene().find("child"), nullptr);
    EXPECT_EQ(t.scene().find("child", true), child);
    parent->setActive(true);
    t.step();
    EXPECT_EQ(j, (Journal{"c.awake", "c.start", "c.fixedUpdate", "c.update", "c.lateUpdate"}));
}

TEST(Lifecycle, DisabledComponentAwakesButDoesNotStartOrUpdate) {
    TestScene t;
    Journal j;
    auto* c = t.scene().createObject("a")->addComponent<RecordingComponent>(&j, "a");
    c->setEnabled(false);
    t.step(2);
    EXPECT_EQ(j, (Journal{"a.awake"}));
    c->setEnabled(true);
    t.step();
    EXPECT_EQ(j, (Journal{"a.awake", "a.start", "a.fixedUpdate", "a.update", "a.lateUpdate"}));
}

TEST(Lifecycle, TreeEditsDuringAWalkNeverCorruptIt) {
    TestScene t;
    Journal j;
    std::vector<GameObject*> others;
    for (int i = 0; i < 20; ++i) {
        GameObject* o = t.scene().createObject("o" + std::to_string(i));
        o->addComponent<RecordingComponent>(&j, "o");
        others.push_back(o);
    }
    auto* editor = t.scene().createObject("editor")->addComponent<RecordingComponent>(&j, "e");
    editor->onUpdate = [&] {
        // Destroy, re-parent and create while the update walk is under way.
        for (int i = 0; i < 20; i += 2) t.scene().destroy(others[static_cast<size_t>(i)]);
        for (int i = 1; i < 20; i += 2) {
            others[static_cast<size_t>(i)]->transform().setParent(&editor->transform());
        }
        for (int i = 0; i < 50; ++i) {
            t.scene().createObject("new")->addComponent<RecordingComponent>(&j, "n");
        }
    };
    t.step();
    EXPECT_EQ(std::count(j.begin(), j.end(), "n.update"), 0);
    EXPECT_EQ(std::count(j.begin(), j.end(), "n.start"), 50);
    EXPECT_EQ(std::count(j.begin(), j.end(), "o.onDestroy"), 10);
    EXPECT_EQ(editor->transform().childCount(), 10);
    j.clear();
    editor->onUpdate = nullptr;
    t.step();
    EXPECT_EQ(std::count(j.begin(), j.end(), "o.update"), 10);
    EXPECT_EQ(std::count(j.begin(), j.end(), "n.update"), 50);
}

class Thrower : public Component {
public:
    void update() override { throw std::runtime_error("boom"); }
};

TEST(Lifecycle, AFaultInOneCallbackIsLoggedAndTheFrameGoesOn) {
    TestScene t;
    Journal j;
    t.scene().createObject("bad")->addComponent<Thrower>();
    t.scene().createObject("good")->addComponent<RecordingComponent>(&j, "g");
    Log::clearLines();
    t.step();
    EXPECT_TRUE(Log::contains("Thrower.update on 'bad' failed: boom"));
    EXPECT_NE(std::find(j.begin(), j.end(), "g.lateUpdate"), j.end());
}

TEST(Lifecycle, FixedStepsUseTheFixedDeltaWhateverTheFrameRate) {
    struct Probe : Component {
        std::vector<float> fixedDts;
        std::vector<float> frameDts;
        void fixedUpdate() override { fixedDts.push_back(Time::deltaTime()); }
        void update() override { frameDts.push_back(Time::deltaTime()); }
    };
    TestScene t(0.05f);
    auto* p = t.scene().createObject("p")->addComponent<Probe>();
    t.step(4);  // 0.2 s: ten fixed steps
    EXPECT_EQ(p->fixedDts.size(), 10u);
    for (float dt : p->fixedDts) EXPECT_FLOAT_EQ(dt, 0.02f);
    for (float dt : p->frameDts) EXPECT_FLOAT_EQ(dt, 0.05f);
}

// Components that implement only some phases, of types whose bases differ from them: each
// phase visits exactly the implementers, in creation order, frame after frame.
struct Quiet : Component {
    explicit Quiet(Journal* j, std::string l) : journal(j), label(std::move(l)) {}
    Journal* journal;
    std::string label;
};
struct UpdatesOnly : Quiet {
    using Quiet::Quiet;
    void update() override { journal->push_back(label + ".update"); }
};
struct LateOnly : Component {
    explicit LateOnly(Journal* j) : journal(j) {}
    void lateUpdate() override { journal->push_back("late.lateUpdate"); }
    Journal* journal;
};
struct FixedOnly : UpdatesOnly {
    using UpdatesOnly::UpdatesOnly;
    void fixedUpdate() override { journal->push_back(label + ".fixedUpdate"); }
};

TEST(Lifecycle, EachPhaseVisitsItsImplementersInCreationOrder) {
    TestScene t(0.02f);
    Journal j;
    Scene& s = t.scene();
    s.createObject("q1")->addComponent<Quiet>(&j, "q1");
    s.createObject("u1")->addComponent<UpdatesOnly>(&j, "u1");
    s.createObject("l")->addComponent<LateOnly>(&j);
    s.createObject("q2")->addComponent<Quiet>(&j, "q2");
    s.createObject("f")->addComponent<FixedOnly>(&j, "f");
    s.createObject("u2")->addComponent<UpdatesOnly>(&j, "u2");
    const Journal frame = {"f.fixedUpdate", "u1.update", "f.update", "u2.update",
                           "late.lateUpdate"};
    for (int i = 0; i < 3; ++i) {
        j.clear();
        t.step();
        EXPECT_EQ(j, frame) << "frame " << i;
    }
    // Types already known to skip a phase still join the walks of the ones they implement,
    // behind the older components.
    s.createObject("q3")->addComponent<Quiet>(&j, "q3");
    s.createObject("u3")->addComponent<UpdatesOnly>(&j, "u3");
    j.clear();
    t.step();
    EXPECT_EQ(j, (Journal{"f.fixedUpdate", "u1.update", "f.update", "u2.update", "u3.update",
                          "late.lateUpdate"}));
}

// activeInHierarchy is kept, not computed: after any mix of activations and re-parenting it
// must equal the walk up the tree.
TEST(Lifecycle, CachedActiveStateFollowsEveryActivationAndReparenting) {
    TestScene t(0.02f);
    Scene& s = t.scene();
    Rng rng(77);
    std::vector<GameObject*> objects;
    for (int i = 0; i < 24; ++i) {
        Transform* parent =
            objects.empty() || rng.range(0, 3) == 0
                ? nullptr
                : &objects[static_cast<size_t>(rng.range(0, static_cast<int>(objects.size())))]
                       ->transform();
        objects.push_back(s.createObject("o" + std::to_string(i), parent));
        if (rng.range(0, 4) == 0) objects.back()->setActive(false);
    }
    auto walked = [](const GameObject& o) {
        for (const Transform* p = &o.transform(); p; p = p->parent()) {
            if (!p->gameObject().activeSelf()) return false;
        }
        return true;
    };
    for (int op = 0; op < 600; ++op) {
        GameObject* o = objects[static_cast<size_t>(rng.range(0, 24))];
        switch (rng.range(0, 4)) {
            case 0:
                o->setActive(!o->activeSelf());
                break;
            case 1:
                o->transform().setParent(nullptr, rng.range(0, 2) == 0);
                break;
            case 2:
                s.dontDestroyOnLoad(o);
                break;
            default:
                // Refused when it would make a loop; the state must survive that too.
                o->transform().setParent(
                    &objects[static_cast<size_t>(rng.range(0, 24))]->transform(),
                    rng.range(0, 2) == 0);
                break;
        }
        for (const GameObject* x : objects) {
            ASSERT_EQ(x->activeInHierarchy(), walked(*x)) << x->name() << " after op " << op;
        }
    }
    // Objects made under an inactive parent start inactive in the hierarchy.
    objects[0]->setActive(false);
    EXPECT_FALSE(s.createObject("late", &objects[0]->transform())->activeInHierarchy());
}

}  // namespace
}  // namespace orbiclast
