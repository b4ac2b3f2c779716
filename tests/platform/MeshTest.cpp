#include <gtest/gtest.h>

#include "platform/Camera.h"
#include "platform/Mesh.h"
#include "platform/MeshFilter.h"
#include "support/TestScene.h"

namespace orbiclast {
namespace {

TEST(MeshPositionEdits, ReportsRangesAfterAVersionUntilItForgets) {
    Mesh m;
    m.setVertices(std::vector<glm::vec3>(100));
    const uint64_t v0 = m.version();
    m.markDirty(Mesh::kPositions, 10, 12);
    m.markDirty(Mesh::kColors, 50, 60);  // not a position edit
    const uint64_t v1 = m.version();
    m.markDirty(Mesh::kPositions | Mesh::kNormals, 20, 25);

    std::vector<Mesh::VertexRange> out;
    ASSERT_TRUE(m.positionEditsSince(v0, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].begin, 10u);
    EXPECT_EQ(out[1].end, 25u);
    out.clear();
    ASSERT_TRUE(m.positionEditsSince(v1, out));
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    EXPECT_TRUE(m.positionEditsSince(m.version(), out));
    EXPECT_TRUE(out.empty());

    for (size_t i = 0; i < Mesh::kPositionHistory; ++i) m.markDirty(Mesh::kPositions, 0, 1);
    EXPECT_FALSE(m.positionEditsSince(v1, out));

    // A copy knows nothing of the edits before it.
    Mesh copy(m);
    EXPECT_FALSE(copy.positionEditsSince(copy.version() - 1, out));
    EXPECT_TRUE(copy.positionEditsSince(copy.version(), out));
}

TEST(MeshMarks, AccumulateOnTheFirstSetUntilItIsReplaced) {
    Mesh mesh;
    mesh.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    mesh.setTriangles({0, 1, 2, 1, 3, 2});
    const uint64_t version = mesh.version();
    for (int32_t t : {1, 1, 2, -1}) mesh.markTriangle(t);
    EXPECT_EQ(mesh.markedTriangles(), std::vector<int32_t>{1});
    EXPECT_TRUE(mesh.isMarked(1));
    EXPECT_FALSE(mesh.isMarked(0));
    EXPECT_EQ(mesh.version(), version) << "a mark sends no vertices";

    const Mesh copy(mesh);
    EXPECT_TRUE(copy.isMarked(1));
    mesh.setTriangles({0, 1, 2}, 1);
    EXPECT_TRUE(mesh.isMarked(1)) << "another set leaves the first set's marks";
    mesh.setTriangles({0, 1, 2, 1, 3, 2});
    EXPECT_TRUE(mesh.markedTriangles().empty());
    EXPECT_FALSE(mesh.isMarked(1));
}

TEST(MeshFilterInstance, CopiesTheSharedMeshOnFirstUseOnly) {
    test::TestScene ts;
    auto shared = std::make_shared<Mesh>("asset");
    shared->setVertices({{1, 2, 3}});
    auto* filter = ts.scene().createObject("o")->addComponent<MeshFilter>(shared);

    const MeshRef own = filter->mesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own->vertices(), shared->vertices());
    EXPECT_EQ(filter->mesh(), own);
    EXPECT_EQ(filter->sharedMesh(), own);

    filter->setSharedMesh(shared);
    EXPECT_NE(filter->mesh(), shared);
    auto handed = std::make_shared<Mesh>();
    filter->setMesh(handed);
    EXPECT_EQ(filter->mesh(), handed);
}

TEST(CameraMain, IsTheFirstEnabledCameraTaggedMainCamera) {
    test::TestScene ts;
    EXPECT_EQ(Camera::main(), nullptr);
    auto* other = ts.scene().createObject("other")->addComponent<Camera>();
    GameObject* mainObject = ts.scene().createObject("main");
    mainObject->setTag(Camera::kMainCameraTag);
    auto* main = mainObject->addComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    main->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other->gameObject().setTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::main(ts.scene()), other);
}

}  // namespace
}  // namespace orbiclast
