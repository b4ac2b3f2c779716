#include <functional>
#include <vector>

#include "assets/GameRegistry.h"
#include "deformation/DamageMarkers.h"
#include "platform/Layers.h"
#include "platform/MeshBatch.h"
#include "platform/Template.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

constexpr int kMarks = 8;  // any layer of its own

// Two orthographic cameras over the marks layer, each into its own 1140 x 1100 texture: one
// keeps its picture between frames, the other draws everything anew every frame. After any
// history of edits their pictures must be the same to the byte.
class KeptTarget : public test::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        mainCamera({0, 0, -5}).cullingMask = ~Layers::mask(kMarks);
        kept = markCamera("Kept", true);
        fresh = markCamera("Fresh", false);
        quadMesh = quad({-0.35f, -0.35f}, {0.35f, 0.35f});
        dark = colored("Sprites/Default", {0.3f, 0.1f, 0.0f, 0.6f});
        frost = colored("Sprites/Default", {0.7f, 0.9f, 1.0f, 0.5f});
    }

    Camera* markCamera(const char* name, bool retain) {
        GameObject* o = ts.scene().createObject(name);
        o->transform().setPosition({0, 0, -10});
        CameraDef def;
        def.orthographic = true;
        def.orthographicSize = 2.2f;
        def.nearClipPlane = 0.01f;
        def.farClipPlane = 20.0f;
        def.cullingMask = Layers::mask(kMarks);
        def.clearFlags = CameraClearFlags::SolidColor;
        def.backgroundColor = glm::vec4(0.0f);
        def.depth = -100.0f;
        def.targetTexture = std::make_shared<RenderTexture>(1140, 1100, false);
        def.retainTarget = retain;
        return o->addComponent<Camera>(def);
    }

    GameObject* mark(const MaterialRef& material, int layer = kMarks) {
        // Overlapping, semi-transparent marks: any change of drawing order shows in the pixels.
        const float x = -2.0f + 0.37f * static_cast<float>(marks.size() % 11);
        const float y = -1.9f + 0.29f * static_cast<float>((marks.size() * 7) % 13);
        GameObject* m = meshObject("dmg_prefab(Clone)", quadMesh, material);
        m->transform().setPosition({x, y, 0});
        m->setLayer(layer);
        marks.push_back(m);
        return m;
    }

    Camera* kept = nullptr;
    Camera* fresh = nullptr;
    MeshRef quadMesh;
    MaterialRef dark, frost;
    std::vector<GameObject*> marks;
};

enum class Expect { Added, Unchanged, Patched, Redrawn };

struct Step {
    const char* what;
    std::function<void()> edit;
    Expect expect;
};

TEST_F(KeptTarget, KeptPictureEqualsAFullDrawingAfterEveryKindOfChange) {
    const std::vector<Step> steps = {
        {"first marks",
         [this] {
             for (int i = 0; i < 12; ++i) mark(dark);
         },
         Expect::Redrawn},
        {"more marks over them",
         [this] {
             for (int i = 0; i < 9; ++i) mark(dark);
         },
         Expect::Added},
        {"nothing", [] {}, Expect::Unchanged},
        {"marks of another material",
         [this] {
             for (int i = 0; i < 5; ++i) mark(frost);
         },
         Expect::Added},
        {"one mark on a layer the cameras do not see", [this] { mark(dark, 0); },
         Expect::Unchanged},
        {"a mark removed", [this] { ts.scene().destroy(marks[3]); }, Expect::Patched},
        {"two marks far apart removed while two are added",
         [this] {
             ts.scene().destroy(marks[0]);
             ts.scene().destroy(marks[20]);
             mark(dark);
             mark(frost);
         },
         Expect::Patched},
        {"marks added after a removal",
         [this] {
             mark(dark);
             mark(frost);
         },
         Expect::Added},
        {"a mark moved",
         [this] {
             marks[5]->transform().setPosition({0.1f, 0.2f, 0});
         },
         Expect::Redrawn},
        {"a mark hidden", [this] { marks[6]->setActive(false); }, Expect::Redrawn},
        {"a mark shown again", [this] { marks[6]->setActive(true); }, Expect::Redrawn},
        {"its renderer switched off",
         [this] { marks[7]->getComponent<MeshRenderer>()->setEnabled(false); }, Expect::Patched},
        {"the shared material edited",
         [this] {
             dark->setColor({0.1f, 0.4f, 0, 0.6f});
         },
         Expect::Redrawn},
        {"one mark given its own material",
         [this] {
             marks[8]->getComponent<MeshRenderer>()->material()->setColor({1, 0, 0, 1});
         },
         Expect::Redrawn},
        {"a new mark that sorts before the old ones",
         [this] { mark(frost)->getComponent<MeshRenderer>()->sortingOrder = -1; }, Expect::Redrawn},
        {"a mark made and removed before it was drawn", [this] { ts.scene().destroy(mark(dark)); },
         Expect::Unchanged},
        {"a mark moved to another layer", [this] { marks[9]->setLayer(0); }, Expect::Redrawn},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        frames(1);
        const RenderStats& s = renderer->stats();
        EXPECT_EQ(s.keptAdded, step.expect == Expect::Added ? 1 : 0);
        EXPECT_EQ(s.keptUnchanged, step.expect == Expect::Unchanged ? 1 : 0);
        EXPECT_EQ(s.keptPatched, step.expect == Expect::Patched ? 1 : 0);
        EXPECT_EQ(s.keptRedrawn, step.expect == Expect::Redrawn ? 1 : 0);
        const auto a = renderer->readRenderTexture(kept->targetTexture);
        const auto b = renderer->readRenderTexture(fresh->targetTexture);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->rawData() == b->rawData()) << "kept picture differs from a full drawing";
    }
    keep(*renderer->readRenderTexture(kept->targetTexture), "kept");
}

// Marks drawn as copies of one batch, at bare objects' poses, with the same history of edits.
class KeptBatch : public KeptTarget {
protected:
    void SetUp() override {
        KeptTarget::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GameObject* holder = ts.scene().createObject("marks");
        holder->setLayer(kMarks);
        batch = holder->addComponent<MeshBatch>();
        batch->setGrid({-2.3f, -2.2f}, {2.3f, 2.2f}, 0.1f);
    }

    GameObject* copy(const MaterialRef& material) {
        const float x = -2.0f + 0.37f * static_cast<float>(copies.size() % 11);
        const float y = -1.9f + 0.29f * static_cast<float>((copies.size() * 7) % 13);
        GameObject* o = ts.scene().createObject("dmg_prefab(Clone)", &batch->transform());
        o->transform().setPosition({x, y, 0});
        o->setLayer(kMarks);
        copies.push_back({o, batch->add(o->transform(), batch->look(quadMesh, material))});
        return o;
    }
    void removeCopy(size_t i) {
        batch->remove(copies[i].second);
        ts.scene().destroy(copies[i].first);
    }

    MeshBatch* batch = nullptr;
    std::vector<std::pair<GameObject*, uint32_t>> copies;
};

TEST_F(KeptBatch, KeptPictureEqualsAFullDrawingAndRedrawsOnlyWhatARemovalUncovers) {
    struct BatchStep {
        const char* what;
        std::function<void()> edit;
        Expect expect;
        int drawnAtMost = -1;  // copies drawn in the frame, where it matters
    };
    const std::vector<BatchStep> steps = {
        {"first copies",
         [this] {
             for (int i = 0; i < 30; ++i) copy(i % 3 ? dark : frost);
         },
         Expect::Redrawn},
        {"more copies over them",
         [this] {
             for (int i = 0; i < 9; ++i) copy(i % 2 ? dark : frost);
         },
         Expect::Added, 9},
        {"nothing", [] {}, Expect::Unchanged, 0},
        // A quad is 0.7 wide, marks lie 0.37 apart: only the neighbours are drawn again.
        {"a copy removed", [this] { removeCopy(3); }, Expect::Patched, 8},
        {"two copies far apart removed while two are added",
         [this] {
             removeCopy(0);
             removeCopy(20);
             copy(dark);
             copy(frost);
         },
         Expect::Patched},
        {"a copy made and removed before it was drawn",
         [this] {
             copy(dark);
             removeCopy(copies.size() - 1);
         },
         Expect::Unchanged, 0},
        {"a copy's object moved",
         [this] {
             copies[5].first->transform().setPosition({0.1f, 0.2f, 0});
         },
         Expect::Redrawn},
        {"a copy scaled as it is made",
         [this] {
             copy(dark)->transform().setLocalScale({0.5f, 1.0f, 0.0f});
         },
         Expect::Added},
        {"the shared material edited",
         [this] {
             dark->setColor({0.1f, 0.4f, 0, 0.6f});
         },
         Expect::Redrawn},
        {"a mark renderer after the batch, then copies", [this] { mark(dark); }, Expect::Added},
        {"copies that would have to go under that mark", [this] { copy(frost); }, Expect::Redrawn},
        {"all copies cleared", [this] { batch->clear(); }, Expect::Redrawn},
    };
    for (const BatchStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        frames(1);
        const RenderStats& s = renderer->stats();
        EXPECT_EQ(s.keptAdded, step.expect == Expect::Added ? 1 : 0);
        EXPECT_EQ(s.keptUnchanged, step.expect == Expect::Unchanged ? 1 : 0);
        EXPECT_EQ(s.keptPatched, step.expect == Expect::Patched ? 1 : 0);
        EXPECT_EQ(s.keptRedrawn, step.expect == Expect::Redrawn ? 1 : 0);
        if (step.drawnAtMost >= 0) {
            // The fresh camera draws every copy; the kept one what the step names.
            EXPECT_LE(s.instancedItems - static_cast<int>(batch->size()), step.drawnAtMost);
        }
        const auto a = renderer->readRenderTexture(kept->targetTexture);
        const auto b = renderer->readRenderTexture(fresh->targetTexture);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->rawData() == b->rawData()) << "kept picture differs from a full drawing";
    }
    keep(*renderer->readRenderTexture(kept->targetTexture), "kept batch");
}

// A pile of soft round marks hundreds deep, as long strokes leave them: taking some away
// redraws their pixels from the newest marks where those alone decide them, and from the whole
// pile elsewhere; the picture stays the full drawing's to the byte.
TEST_F(KeptBatch, TakingMarksFromADeepPileKeepsThePictureExact) {
    auto soft = std::make_shared<Texture2D>(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float r = glm::length(glm::vec2(x, y) - glm::vec2(15.5f)) / 16.0f;
            soft->setPixel(x, y,
                           {0.3f + 0.02f * static_cast<float>(x % 5), 0.2f, 0.1f,
                            0.9f * glm::clamp((1.0f - r) * 3.0f, 0.0f, 1.0f)});
        }
    }
    const MaterialRef looks[] = {colored("Sprites/Default", {1.0f, 1.0f, 1.0f, 1.0f}),
                                 colored("Sprites/Default", {0.6f, 0.9f, 1.0f, 1.0f})};
    for (const MaterialRef& m : looks) m->setTexture("_MainTex", soft);
    const MeshRef small = quad({-0.2f, -0.2f}, {0.2f, 0.2f});
    std::vector<std::pair<GameObject*, uint32_t>> pile;
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 900; ++i) {
        GameObject* o = ts.scene().createObject("dmg_prefab(Clone)", &batch->transform());
        o->transform().setPosition({random() * 1.2f - 0.6f, random() * 1.2f - 0.6f, 0});
        o->setLayer(kMarks);
        pile.push_back({o, batch->add(o->transform(), batch->look(small, looks[i % 7 ? 0 : 1]))});
    }
    frames(1);
    auto take = [&](size_t i) {
        if (!pile[i].first) return;
        batch->remove(pile[i].second);
        ts.scene().destroy(pile[i].first);
        pile[i].first = nullptr;
    };
    auto nearest = [&](glm::vec2 p) {
        size_t best = 0;
        float distance = 1e9f;
        for (size_t i = 0; i < pile.size(); ++i) {
            if (!pile[i].first) continue;
            const float d = glm::length(glm::vec2(pile[i].first->transform().position()) - p);
            if (d < distance) {
                distance = d;
                best = i;
            }
        }
        return best;
    };
    struct PileStep {
        const char* what;
        std::function<void()> edit;
        bool wholePile;  // some pixels keep only marks older than the newest ones
    };
    const std::vector<PileStep> steps = {
        {"marks from the bottom, middle and top of the pile",
         [&] {
             for (const size_t i : {size_t{2}, size_t{450}, size_t{897}}) take(i);
         },
         false},
        {"two marks far apart in one frame, new ones laid over them",
         [&] {
             take(nearest({-0.4f, -0.35f}));
             take(nearest({0.4f, 0.3f}));
             for (int i = 0; i < 3; ++i) {
                 GameObject* o = ts.scene().createObject("dmg_prefab(Clone)", &batch->transform());
                 o->transform().setPosition({0.1f * static_cast<float>(i), 0.0f, 0});
                 o->setLayer(kMarks);
                 pile.push_back({o, batch->add(o->transform(), batch->look(small, looks[0]))});
             }
         },
         false},
        {"every mark near one point: a hole with few marks at its rim",
         [&] {
             for (size_t i = 0; i < pile.size(); ++i) {
                 if (pile[i].first && glm::length(glm::vec2(pile[i].first->transform().position()) -
                                                  glm::vec2(0.2f, -0.1f)) < 0.3f) {
                     take(i);
                 }
             }
         },
         true},
    };
    for (const PileStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        frames(1);
        const RenderStats& s = renderer->stats();
        EXPECT_EQ(s.keptPatched, 1);
        EXPECT_GT(s.pileTilesSettled, 0);
        if (step.wholePile) {
            EXPECT_GT(s.pileTilesDrawn, 0);
        }
        const auto a = renderer->readRenderTexture(kept->targetTexture);
        const auto b = renderer->readRenderTexture(fresh->targetTexture);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->rawData() == b->rawData()) << "kept picture differs from a full drawing";
    }
    keep(*renderer->readRenderTexture(kept->targetTexture), "deep pile");
}

// Round markers near a pole are drawn up to four times wider than their quads: taking one away
// must clear all it drew, and a patch beside one must draw it again.
TEST_F(KeptTarget, RoundMarkersWidenedTowardsThePolesAreRedrawnWhole) {
    registerGameShadersAndLayers();
    DamageMarkers::applyQuality("high");
    GameObject* parent = ts.scene().createObject("DamagePrefabParent");
    parent->setLayer(kMarks);
    DamageMarkers* plane = DamageMarkers::of(*parent);
    const MeshRef small = quad({-0.12f, -0.12f}, {0.12f, 0.12f});
    const MaterialRef round[] = {colored("Marker/Round", {0.3f, 0.1f, 0.0f, 0.6f}),
                                 colored("Marker/Round", {0.7f, 0.9f, 1.0f, 0.5f})};
    std::vector<TemplateRef> kinds;
    for (int k = 0; k < 2; ++k) {
        kinds.push_back(DamageMarkers::registered(
            makeTemplate("dmg_round_" + std::to_string(k), [](GameObject&) {}), small, round[k],
            true));
    }
    std::vector<GameObject*> made;
    for (int i = 0; i < 14; ++i) {
        const float y = i % 2 ? 2.08f : -2.05f;  // near both poles
        made.push_back(plane->create(*kinds[static_cast<size_t>(i % 2)],
                                     {-1.9f + 0.27f * static_cast<float>(i), y, 0.0f}));
    }
    frames(1);
    for (const size_t i : {size_t{5}, size_t{6}, size_t{12}, size_t{1}}) {
        SCOPED_TRACE("marker " + std::to_string(i) + " taken away");
        ts.scene().destroy(made[i]);
        frames(1);
        EXPECT_EQ(renderer->stats().keptPatched, 1);
        const auto a = renderer->readRenderTexture(kept->targetTexture);
        const auto b = renderer->readRenderTexture(fresh->targetTexture);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->rawData() == b->rawData()) << "kept picture differs from a full drawing";
    }
    keep(*renderer->readRenderTexture(kept->targetTexture), "round markers");
}

TEST_F(KeptTarget, MarksSharingMeshAndMaterialAreOneDraw) {
    for (int i = 0; i < 40; ++i) mark(dark);
    frames(1);
    // Both mark cameras draw the 40 marks, each in one instanced draw, from one GPU copy of
    // the shared quad.
    EXPECT_EQ(renderer->stats().instancedItems, 80);
    EXPECT_EQ(renderer->stats().drawCalls, 3);  // with the main camera's sky
    EXPECT_EQ(renderer->stats().meshFullUploads, 1);
    for (int i = 0; i < 3; ++i) mark(dark);
    frames(1);
    EXPECT_EQ(renderer->stats().instancedItems, 40 + 3 + 3);
    EXPECT_EQ(renderer->stats().keptAdded, 1);
}

TEST_F(KeptTarget, MovingTheCameraOrChangingItsBackgroundDrawsAnew) {
    for (int i = 0; i < 6; ++i) mark(dark);
    frames(1);
    kept->transform().setPosition({0.3f, 0, -10});
    fresh->transform().setPosition({0.3f, 0, -10});
    frames(1);
    EXPECT_EQ(renderer->stats().keptRedrawn, 1);
    kept->backgroundColor = fresh->backgroundColor = {0, 0, 0.5f, 1};
    frames(1);
    EXPECT_EQ(renderer->stats().keptRedrawn, 1);
    const auto a = renderer->readRenderTexture(kept->targetTexture);
    const auto b = renderer->readRenderTexture(fresh->targetTexture);
    EXPECT_TRUE(a->rawData() == b->rawData());
}

}  // namespace
}  // namespace orbiclast
