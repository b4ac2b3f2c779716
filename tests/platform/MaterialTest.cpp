#include <gtest/gtest.h>

#include "platform/Material.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Scene.h"
#include "platform/Shader.h"

namespace orbiclast {
namespace {

// A shader with a few defaults of each kind, registered the way a game registers its own.
const char* tiledShader() {
    static const bool registered = [] {
        auto shader = std::make_shared<Shader>("Test/Tiled", "unlit");
        shader->defaults().setVector("Tiling", glm::vec4(1.0f, 1.0f, 0.0f, 0.0f));
        shader->defaults().setInt("is_earth", 0);
        shader->defaults().setFloat("ContinentShape", 0.0f);
        Shader::registerShader(shader);
        return true;
    }();
    (void)registered;
    return "Test/Tiled";
}

TEST(Material, ReadsFallBackToShaderDefaultsThenZero) {
    Material planet(tiledShader());
    EXPECT_EQ(planet.getVector("Tiling"), glm::vec4(1, 1, 0, 0));
    EXPECT_EQ(planet.getInt("is_earth"), 0);
    EXPECT_FALSE(planet.hasProperty("WaterLevel"));
    EXPECT_EQ(planet.getFloat("WaterLevel"), 0.0f);
    EXPECT_EQ(planet.getTexture("Planet_texture"), nullptr);

    planet.setInt("is_earth", 1);
    planet.setFloat("ContinentShape", 2.5f);
    EXPECT_EQ(planet.getInt("is_earth"), 1);
    EXPECT_EQ(planet.getFloat("is_earth"), 1.0f);  // an integer read as float converts
    EXPECT_EQ(planet.getInt("ContinentShape"), 2);
}

TEST(Material, UnknownShaderFallsBackToStandard) {
    Material m("No/Such Shader");
    EXPECT_EQ(m.shader()->name(), "Standard");
}

TEST(Material, ShaderChangeTakesItsRenderState) {
    Material m("Standard");
    EXPECT_EQ(m.renderQueue(), RenderQueue::kGeometry);
    m.setShader(Shader::find("Sprites/Default"));
    EXPECT_EQ(m.renderState().blend, BlendMode::Alpha);
    EXPECT_GE(m.renderQueue(), RenderQueue::kTransparentQueueStart);
}

// Keywords become lines of GLSL (#define NAME): only identifiers get in, each once, and every
// change counts as an edit so kept drawings notice it.
TEST(Material, KeywordsAreIdentifiersKeptSortedAndCountAsEdits) {
    Material m("Standard");
    const uint64_t before = m.version();
    EXPECT_TRUE(m.enableKeyword("WATER_SHINE"));
    EXPECT_TRUE(m.enableKeyword("CLOUDS"));
    EXPECT_TRUE(m.enableKeyword("CLOUDS"));
    EXPECT_GT(m.version(), before);
    for (const char* bad : {"", "lower", "2D", "A B", "X\n#define Y", "X;"}) {
        EXPECT_FALSE(m.enableKeyword(bad)) << bad;
    }
    EXPECT_EQ(m.keywords(), (std::vector<std::string>{"CLOUDS", "WATER_SHINE"}));
    const Material copy = m;
    EXPECT_TRUE(copy.isKeywordEnabled("CLOUDS"));
    const uint64_t on = m.version();
    m.disableKeyword("NOT_ON");
    EXPECT_EQ(m.version(), on);
    m.setKeyword("CLOUDS", false);
    EXPECT_FALSE(m.isKeywordEnabled("CLOUDS"));
    EXPECT_GT(m.version(), on);
    EXPECT_TRUE(copy.isKeywordEnabled("CLOUDS")) << "a copy keeps its own";
}

class RendererMaterials : public ::testing::Test {
protected:
    MeshRenderer* makeRenderer(const char* name) {
        GameObject* o = scene.createObject(name);
        o->addComponent<MeshFilter>()->setSharedMesh(std::make_shared<Mesh>());
        auto* r = o->addComponent<MeshRenderer>();
        r->setSharedMaterial(shared);
        return r;
    }
    Scene scene;
    MaterialRef shared = std::make_shared<Material>(tiledShader());
};

TEST_F(RendererMaterials, MaterialIsThisRenderersOwnCopy) {
    MeshRenderer* a = makeRenderer("a");
    MeshRenderer* b = makeRenderer("b");
    Material* mine = a->material();
    ASSERT_NE(mine, shared.get());
    EXPECT_EQ(a->material(), mine);  // made once
    EXPECT_EQ(a->sharedMaterial().get(), mine);
    EXPECT_TRUE(a->hasMaterialInstance());

    mine->setInt("is_earth", 1);
    EXPECT_EQ(shared->getInt("is_earth"), 0);
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_NE(b->material(), mine);

    a->setSharedMaterial(shared);
    EXPECT_FALSE(a->hasMaterialInstance());
    EXPECT_EQ(a->material()->getInt("is_earth"), 0);  // a fresh copy of the shared one
}

TEST_F(RendererMaterials, MissingMaterialsFallBackWithoutFailing) {
    GameObject* o = scene.createObject("bare");
    auto* r = o->addComponent<MeshRenderer>();
    EXPECT_EQ(r->sharedMaterial(), nullptr);
    EXPECT_EQ(r->materialForSlot(3).shader()->name(), "Standard");
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->shader()->name(), "Standard");

    r->setSharedMaterials({shared, nullptr});
    EXPECT_EQ(&r->materialForSlot(1), shared.get());  // an empty slot uses the one before
    EXPECT_EQ(&r->materialForSlot(7), shared.get());
}

TEST_F(RendererMaterials, WorldBoundsFollowTheTransform) {
    MeshRenderer* r = makeRenderer("box");
    Mesh* mesh = r->gameObject().getComponent<MeshFilter>()->sharedMesh().get();
    mesh->setVertices({{-1, -1, -1}, {1, 1, 1}});
    r->transform().setPosition({10, 0, 0});
    r->transform().setLocalScale({2, 2, 2});
    const Bounds b = r->worldBounds();
    EXPECT_EQ(b.min, glm::vec3(8, -2, -2));
    EXPECT_EQ(b.max, glm::vec3(12, 2, 2));
}

}  // namespace
}  // namespace orbiclast
