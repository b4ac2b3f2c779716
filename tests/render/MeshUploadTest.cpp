#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

class MeshUpload : public test::RenderFixture {};

// Two quads in one dynamic mesh: vertices 0-3 on the left, 4-7 on the right.
MeshRef twoQuads() {
    auto mesh = std::make_shared<Mesh>("two quads");
    mesh->setVertices({{-2, -1, 0},
                       {-2, 1, 0},
                       {-0.5f, 1, 0},
                       {-0.5f, -1, 0},
                       {0.5f, -1, 0},
                       {0.5f, 1, 0},
                       {2, 1, 0},
                       {2, -1, 0}});
    mesh->setTriangles({0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    mesh->markDynamic();
    return mesh;
}

TEST_F(MeshUpload, OnlyTheDirtyRangeIsSentAndTheImageFollows) {
    Camera& cam = mainCamera({0, 0, -5});
    cam.clearFlags = CameraClearFlags::SolidColor;
    MeshRef mesh = twoQuads();
    meshObject("Quads", mesh, colored("Unlit/Texture", {1, 1, 1, 1}));

    auto shot = frames(1);
    EXPECT_EQ(renderer->stats().meshFullUploads, 1);
    const glm::vec3 left = cam.worldToScreenPoint({-1.2f, 0, 0});
    const glm::vec3 right = cam.worldToScreenPoint({1.2f, 0, 0});
    EXPECT_GT(brightness(at(*shot, left)), 0.9f);
    EXPECT_GT(brightness(at(*shot, right)), 0.9f);

    frames(1);  // nothing changed: nothing is sent
    EXPECT_EQ(renderer->stats().meshFullUploads, 0);
    EXPECT_EQ(renderer->stats().meshPartialUploads, 0);
    EXPECT_EQ(renderer->stats().vertexBytesUploaded, 0u);

    // Move the right quad out of view, telling the mesh which vertices changed.
    for (uint32_t i = 4; i < 8; ++i) mesh->editVertices()[i].y += 50.0f;
    mesh->markDirty(Mesh::kPositions, 4, 8);
    shot = frames(1);
    EXPECT_EQ(renderer->stats().meshPartialUploads, 1);
    EXPECT_EQ(renderer->stats().meshFullUploads, 0);
    EXPECT_EQ(renderer->stats().vertexBytesUploaded, 4 * sizeof(glm::vec3));
    EXPECT_GT(brightness(at(*shot, left)), 0.9f);
    EXPECT_LT(brightness(at(*shot, right)), 0.1f);

    // A resize goes out whole.
    auto v = mesh->vertices();
    v.resize(4);
    mesh->setVertices(v);
    mesh->setTriangles({0, 1, 2, 0, 2, 3});
    shot = frames(1);
    EXPECT_EQ(renderer->stats().meshFullUploads, 1);
    EXPECT_GT(brightness(at(*shot, left)), 0.9f);
}

TEST_F(MeshUpload, BrokenTrianglesAndEmptyMeshesDrawNothingAndDoNotCrash) {
    Camera& cam = mainCamera({0, 0, -5});
    cam.clearFlags = CameraClearFlags::SolidColor;
    MeshRef mesh = twoQuads();
    mesh->setTriangles({0, 1, 2, 0, 2, 3, 4, 5, 99, -1, 6, 7});  // the right quad is invalid
    meshObject("Broken", mesh, colored("Unlit/Texture", {1, 1, 1, 1}));
    meshObject("Empty", std::make_shared<Mesh>(), colored("Standard", {1, 1, 1, 1}));
    meshObject("NoMesh", nullptr, nullptr);
    const auto shot = frames(2);
    EXPECT_GT(brightness(at(*shot, cam.worldToScreenPoint({-1.2f, 0, 0}))), 0.9f);
    EXPECT_LT(brightness(at(*shot, cam.worldToScreenPoint({1.2f, 0, 0}))), 0.1f);
}

TEST_F(MeshUpload, VertexColoursAndSubMeshMaterials) {
    Camera& cam = mainCamera({0, 0, -5});
    cam.clearFlags = CameraClearFlags::SolidColor;
    MeshRef mesh = twoQuads();
    mesh->setColors(std::vector<glm::vec4>(8, glm::vec4(1, 0, 0, 1)));
    mesh->setSubMeshCount(2);
    mesh->setTriangles({0, 1, 2, 0, 2, 3}, 0);
    mesh->setTriangles({4, 5, 6, 4, 6, 7}, 1);
    GameObject* o = meshObject("Two materials", mesh, nullptr);
    o->getComponent<MeshRenderer>()->setSharedMaterials(
        {colored("Unlit/Texture", {1, 1, 1, 1}), colored("Unlit/Texture", {0, 0, 1, 1})});
    const auto shot = frames(1);
    const glm::vec4 l = at(*shot, cam.worldToScreenPoint({-1.2f, 0, 0}));
    const glm::vec4 r = at(*shot, cam.worldToScreenPoint({1.2f, 0, 0}));
    EXPECT_GT(l.x, 0.9f);  // red vertex colour times white
    EXPECT_LT(l.z, 0.1f);
    EXPECT_LT(brightness(r), 0.1f);  // red vertex colour times blue
}

// Six quads side by side, half transparent over black: a pixel shaded twice shows brighter, one
// left out stays black. Marked triangles are drawn apart from the others (the renderer's added
// keyword, which this shader ignores, applies to the unmarked ones only).
TEST_F(MeshUpload, MarkedTrianglesAreDrawnApartAndEveryTriangleOnce) {
    Camera& cam = mainCamera({0, 0, -5});
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = {0, 0, 0, 1};
    auto mesh = std::make_shared<Mesh>("six quads");
    std::vector<glm::vec3> v;
    std::vector<int32_t> tris;
    for (int q = 0; q < 6; ++q) {
        const float x0 = -3.0f + static_cast<float>(q), x1 = x0 + 0.9f;
        const auto b = static_cast<int32_t>(v.size());
        v.insert(v.end(), {{x0, -1, 0}, {x0, 1, 0}, {x1, 1, 0}, {x1, -1, 0}});
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    mesh->setVertices(v);
    mesh->setTriangles(tris);
    GameObject* o = meshObject("Quads", mesh, colored("Unlit/Transparent", {1, 1, 1, 0.5f}));
    o->getComponent<MeshRenderer>()->setAddedKeyword("SPLIT_PART");
    auto eachQuadOnce = [&](const Texture2D& shot) {
        for (int q = 0; q < 6; ++q) {
            SCOPED_TRACE("quad " + std::to_string(q));
            const float x = -2.55f + static_cast<float>(q);
            for (float y : {-0.6f, 0.6f}) {  // one point in each of the quad's triangles
                const float b = brightness(at(shot, cam.worldToScreenPoint({x + y * 0.3f, y, 0})));
                EXPECT_NEAR(b, 0.5f, 0.03f);
            }
        }
    };
    eachQuadOnce(*frames(1));
    EXPECT_EQ(renderer->stats().drawCalls, 1);

    struct Step {
        const char* what;
        std::vector<int32_t> marks;
    };
    const std::vector<Step> steps = {
        {"one triangle", {3}},
        {"two more, one out of range", {7, 40, -1, 0}},
        {"again, and the rest but one", {3, 7, 1, 2, 4, 5, 6, 8, 9, 10}},
        {"the last one", {11}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int32_t t : step.marks) mesh->markTriangle(t);
        const auto shot = frames(1);
        eachQuadOnce(*shot);
        EXPECT_EQ(renderer->stats().meshFullUploads, 0);
        EXPECT_LT(renderer->stats().vertexBytesUploaded, tris.size() * 4) << "moved indices only";
        EXPECT_EQ(renderer->stats().drawCalls, mesh->markedTriangles().size() < 12 ? 2 : 1);
    }

    // New triangles start unmarked and are drawn whole again.
    mesh->setTriangles(tris);
    eachQuadOnce(*frames(1));
    EXPECT_EQ(renderer->stats().drawCalls, 1);
}

}  // namespace
}  // namespace orbiclast
