#include <gtest/gtest.h>

#include <cmath>

#include "platform/Log.h"
#include "platform/Time.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

using test::TestScene;

class Ticker : public Component {
public:
    Ticker() {
        invokable("tick", &Ticker::tick);
        invokable("other", &Ticker::other);
    }
    void tick() { ticks.push_back(Time::time()); }
    void other() { ++others; }
    std::vector<float> ticks;
    int others = 0;
};

TEST(DelayedCalls, RunOnGameTimeOnceOrRepeating) {
    TestScene t(0.1f);
    auto* k = t.scene().createObject("k")->addComponent<Ticker>();
    k->invoke("other", 0.5f);
    k->invokeRepeating("tick", 1.0f, 0.5f);
    t.step(4);
    EXPECT_EQ(k->others, 0);
    t.step(1);  // t = 0.5
    EXPECT_EQ(k->others, 1);
    t.step(16);  // t = 2.1
    EXPECT_EQ(k->others, 1);
    ASSERT_EQ(k->ticks.size(), 3u);
    EXPECT_NEAR(k->ticks[0], 1.0f, 1e-4f);
    EXPECT_NEAR(k->ticks[1], 1.5f, 1e-4f);
    EXPECT_NEAR(k->ticks[2], 2.0f, 1e-4f);
    EXPECT_TRUE(k->isInvoking("tick"));
}

TEST(DelayedCalls, FollowTimeScale) {
    TestScene t(0.1f);
    auto* k = t.scene().createObject("k")->addComponent<Ticker>();
    k->invoke("other", 0.5f);
    Time::setTimeScale(0.5f);
    t.step(9);
    EXPECT_EQ(k->others, 0);
    t.step(1);
    EXPECT_EQ(k->others, 1);
    Time::setTimeScale(1.0f);
}

TEST(DelayedCalls, LongFrameCatchesUpEveryRepeat) {
    TestScene t(0.25f);
    auto* k = t.scene().createObject("k")->addComponent<Ticker>();
    k->invokeRepeating("tick", 0.0f, 0.1f);
    t.step(1);
    EXPECT_EQ(k->ticks.size(), 3u);  // 0, 0.1, 0.2 are all due at 0.25
}

TEST(DelayedCalls, AreDroppedWithTheComponentAndOnCancel) {
    TestScene t(0.1f);
    GameObject* o = t.scene().createObject("k");
    auto* k = o->addComponent<Ticker>();
    k->invokeRepeating("tick", 0.1f, 0.1f);
    k->invoke("other", 0.3f);
    t.step(2);
    EXPECT_EQ(k->ticks.size(), 2u);
    k->cancelInvoke("other");
    EXPECT_FALSE(k->isInvoking("other"));
    Ref<Ticker> ref(k);
    t.scene().destroy(o);
    EXPECT_FALSE(ref);
    t.step(5);  // the object is gone; a call due on it must not run (nor crash)
    EXPECT_FALSE(ref);
}

TEST(DelayedCalls, UnknownMethodIsLoggedAndIgnored) {
    TestScene t;
    auto* k = t.scene().createObject("k")->addComponent<Ticker>();
    Log::clearLines();
    k->invoke("nope", 0.0f);
    t.step();
    EXPECT_TRUE(Log::contains("Ticker has no invokable method 'nope'"));
}

TEST(EndOfFrameRoutines, RunOnceAfterTheFrameUnlessTheOwnerDies) {
    TestScene t;
    GameObject* a = t.scene().createObject("a");
    auto* ka = a->addComponent<Ticker>();
    auto* kb = t.scene().createObject("b")->addComponent<Ticker>();
    int ran = 0;
    int renderedBefore = -1;
    t.engine().setRenderHook([&] { renderedBefore = ran; });
    ka->atEndOfFrame([&] { ++ran; });
    kb->atEndOfFrame([&] { ran += 10; });
    t.scene().destroy(a);
    t.step(3);
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(renderedBefore, 10);  // last frame's render saw the routine already run
}

}  // namespace
}  // namespace orbiclast
