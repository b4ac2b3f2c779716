/*
 * Checks the renderer's per-program fragment counts on two overlapping quads, where the nearer
 * hides the farther completely. Counting is switched on before the frames are drawn, the counts
 * are compared with each other and with the frame's totals, and then it is switched off again.
 */
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class FragmentCount : public test::RenderFixture {
protected:
    // An orange quad filling the view's height, and behind it a smaller lit one it hides.
    void hiddenBehind() {
        test::RenderFixture::cameraAndQuad(ts.scene());
        GameObject* hidden = meshObject("Hidden", quad({-0.5f, -0.5f}, {0.5f, 0.5f}, 2.0f),
                                        colored("Standard", {0, 0, 1, 1}));
        hidden->transform().setPosition({0, 0, 0});
    }
};

TEST_F(FragmentCount, EachProgramsDrawsAreCountedAndAddUpToTheFrame) {
    hiddenBehind();
    if (!renderer->setCountFragments(true)) {
        GTEST_SKIP() << "the driver has no pipeline statistics";
    }
    frames(2);
    const RenderStats& st = renderer->stats();
    // Stops the test here if an entry is lacking, since the next lines index both.
    ASSERT_EQ(st.fragmentsByProgram.size(), 2u);
    const auto& front = st.fragmentsByProgram[0];
    const auto& back = st.fragmentsByProgram[1];
    // Opaque renderers draw nearest first: the orange quad, then the one it hides.
    EXPECT_EQ(front.program, "unlit (instanced)");
    EXPECT_EQ(back.program, "standard");
    EXPECT_EQ(front.draws, 1);
    EXPECT_EQ(back.draws, 1);
    EXPECT_GT(front.passed, 0u);
    // One flat quad can cover each pixel of the window at most once.
    EXPECT_LE(front.passed, static_cast<uint64_t>(kWidth * kHeight));
    // Shading may run for more fragments than pass, for instance along triangle edges, so equality
    // is not required.
    EXPECT_GE(front.shaded, front.passed);
    EXPECT_EQ(back.passed, 0u) << "every sample of the hidden quad fails the depth test";
    EXPECT_EQ(st.fragmentsShaded, front.shaded + back.shaded);
    EXPECT_EQ(st.samplesPassed, front.passed + back.passed);

    ASSERT_TRUE(renderer->setCountFragments(false));
    // Another frame is drawn so that the stats describe one without counting, not the last counted
    // one.
    frames(1);
    EXPECT_TRUE(renderer->stats().fragmentsByProgram.empty());
    EXPECT_EQ(renderer->stats().fragmentsShaded, 0u);
    EXPECT_EQ(renderer->stats().samplesPassed, 0u);
}

}  // namespace
}  // namespace orbiclast
