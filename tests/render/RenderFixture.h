#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtc/constants.hpp>
#include <memory>

#include "platform/Camera.h"
#include "platform/Material.h"
#include "platform/Mesh.h"
#include "platform/MeshFilter.h"
#include "platform/MeshRenderer.h"
#include "platform/Screen.h"
#include "platform/ScreenCapture.h"
#include "platform/gl/GlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "support/Display.h"
#include "support/TestScene.h"

namespace orbiclast::test {

// A real window and GL renderer over a headless-timed scene. Skips the test only where no
// display is named (DISPLAY and WAYLAND_DISPLAY unset); with one named, a window that does not
// open fails it. The test command starts Xvfb so that every rendering test runs.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    // A test of another window shape overrides this.
    virtual glm::ivec2 windowSize() const { return {kWidth, kHeight}; }

    void SetUp() override {
        ORBICLAST_REQUIRE_VIDEO();
        WindowDef def;
        def.title = "orbiclast render test";
        def.width = windowSize().x;
        def.height = windowSize().y;
        def.resizable = false;
        def.vsync = false;
        window = SdlWindow::open(def);
        ORBICLAST_REQUIRE_WINDOW(window);
        renderer = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer->init()) << "a window opened but the renderer could not start";
        ts.engine().setRenderHook([this] { renderer->render(ts.scene()); });
    }

    void TearDown() override {
        renderer.reset();  // before the context goes
        window.reset();
        Screen::setSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
    }

    // Runs frames and returns the picture of the last one (read before it is presented).
    std::shared_ptr<Texture2D> frames(int count = 1) {
        std::shared_ptr<Texture2D> shot;
        for (int i = 0; i < count; ++i) {
            window->pollEvents(nullptr);
            ts.step();
            shot = renderer->readPixels();
            window->swapBuffers();
        }
        return shot;
    }

    // Writes the picture to $ORBICLAST_TEST_SHOTS/<test name>-<tag>.png when that is set, for
    // looking at what a test saw.
    static void keep(const Texture2D& shot, const std::string& tag) {
        const char* dir = std::getenv("ORBICLAST_TEST_SHOTS");
        if (!dir || !*dir) return;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name() + "-" + tag;
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        ScreenCapture::writePng(shot, std::string(dir) + "/" + name + ".png");
    }

    Camera& mainCamera(const glm::vec3& position, CameraDef def = {}) {
        GameObject* o = ts.scene().createObject("Main Camera");
        o->setTag("MainCamera");
        o->transform().setPosition(position);
        return *o->addComponent<Camera>(def);
    }

    GameObject* meshObject(const char* name, MeshRef mesh, MaterialRef material) {
        GameObject* o = ts.scene().createObject(name);
        o->addComponent<MeshFilter>()->setSharedMesh(std::move(mesh));
        o->addComponent<MeshRenderer>()->setSharedMaterial(std::move(material));
        return o;
    }

    // Pixel at a screen point (origin bottom left) as 0..1 colour.
    static glm::vec4 at(const Texture2D& shot, const glm::vec3& screen) {
        return shot.getPixel(static_cast<int>(std::lround(screen.x)),
                             static_cast<int>(std::lround(screen.y)));
    }
    static float brightness(const glm::vec4& c) { return (c.x + c.y + c.z) / 3.0f; }

public:
    // A sphere with u = (longitude + 180) / 360, v = (latitude + 90) / 180; longitude 0 faces
    // -z (towards a camera on the -z side), east is +x, north +y.
    static MeshRef uvSphere(float radius = 1.0f, int columns = 64, int rows = 32) {
        auto mesh = std::make_shared<Mesh>("test sphere");
        std::vector<glm::vec3> v, n;
        std::vector<glm::vec2> uv;
        for (int j = 0; j <= rows; ++j) {
            for (int i = 0; i <= columns; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(columns);
                const float t = static_cast<float>(j) / static_cast<float>(rows);
                n.push_back(surfaceDirection({u, t}));
                v.push_back(n.back() * radius);
                uv.emplace_back(u, t);
            }
        }
        std::vector<int32_t> tris;
        const int stride = columns + 1;
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i < columns; ++i) {
                const int a = j * stride + i, b = a + 1, c = a + stride, d = c + 1;
                for (int k : {a, c, d, a, d, b}) tris.push_back(k);
            }
        }
        mesh->setVertices(std::move(v));
        mesh->setNormals(std::move(n));
        mesh->setUv(std::move(uv));
        mesh->setTriangles(std::move(tris));
        return mesh;
    }
    static glm::vec3 surfaceDirection(glm::vec2 uv) {
        const float lon = (uv.x * 360.0f - 180.0f) * glm::pi<float>() / 180.0f;
        const float lat = (uv.y * 180.0f - 90.0f) * glm::pi<float>() / 180.0f;
        return {std::cos(lat) * std::sin(lon), std::sin(lat), -std::cos(lat) * std::cos(lon)};
    }

    // A rectangle in a plane of constant z, facing -z.
    static MeshRef quad(glm::vec2 min, glm::vec2 max, float z = 0.0f) {
        auto mesh = std::make_shared<Mesh>("quad");
        mesh->setVertices(
            {{min.x, min.y, z}, {min.x, max.y, z}, {max.x, max.y, z}, {max.x, min.y, z}});
        mesh->setUv({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        mesh->setNormals(std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)));
        mesh->setTriangles({0, 1, 2, 0, 2, 3});
        return mesh;
    }

    // A main camera three units back from a full-height orange quad; the quad is returned.
    static GameObject* cameraAndQuad(Scene& scene) {
        GameObject* cam = scene.createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->transform().setPosition({0, 0, -3});
        cam->addComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
        GameObject* q = scene.createObject("Quad");
        q->addComponent<MeshFilter>()->setSharedMesh(quad({-1, -1}, {1, 1}));
        q->addComponent<MeshRenderer>()->setSharedMaterial(
            colored("Unlit/Texture", {1, 0.5f, 0, 1}));
        return q;
    }

    static MaterialRef colored(const char* shader, const glm::vec4& color) {
        auto m = std::make_shared<Material>(shader);
        m->setColor(color);
        return m;
    }

protected:
    test::TestScene ts{1.0f / 60.0f};
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<GlRenderer> renderer;
};

}  // namespace orbiclast::test
