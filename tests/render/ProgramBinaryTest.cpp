/*
 * Runs a shader program cache against a private temporary directory and checks what it leaves on
 * disk. One cache fills the directory, a second must leave the file's bytes unchanged, and then
 * each damaged variant is written over that file and handed to a fresh cache. The good bytes read
 * after the first cache are the reference for all later checks.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/gl/GlResources.h"
#include "render/RenderFixture.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// XOR with a nonzero mask always changes the byte and keeps the length; at must be below s.size().
std::string flipped(std::string s, size_t at) {
    s[at] = static_cast<char>(s[at] ^ 0x5a);
    return s;
}

class ProgramBinaries : public test::RenderFixture {
protected:
    void TearDown() override {
        fs::remove_all(dir);
        RenderFixture::TearDown();
    }
    // A directory not yet created counts as empty, since iterating a missing path would throw.
    std::vector<fs::path> kept() const {
        std::vector<fs::path> out;
        if (fs::exists(dir)) {
            for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
        }
        return out;
    }
    // The process id keeps test programs running at the same time out of each other's files.
    const std::string dir =
        (fs::temp_directory_path() / ("orbiclast-programs-" + std::to_string(::getpid()))).string();
};

// A program is kept as the driver's binary and used from there by the next cache; a kept file
// that is damaged, cut short or made for other sources is compiled anew and replaced.
TEST_F(ProgramBinaries, AreKeptAndABadOneIsCompiledAnew) {
    // Starts at 0 so that a failed query, which leaves it untouched, also skips the test.
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) GTEST_SKIP() << "the driver keeps no program binaries";
    const std::string shaders = GlRenderer::defaultShaderDir();
    {
        gl::ProgramCache first(shaders, dir);
        ASSERT_NE(first.get("unlit"), nullptr);
    }
    // Exactly one file, so front() does not depend on directory order.
    ASSERT_EQ(kept().size(), 1u);
    const fs::path file = kept().front();
    const std::string good = Files::read(file.string()).content;
    {
        gl::ProgramCache second(shaders, dir);
        ASSERT_NE(second.get("unlit"), nullptr);
    }
    EXPECT_EQ(Files::read(file.string()).content, good) << "loaded, not compiled and written";

    const std::vector<std::pair<const char*, std::string>> bad = {
        {"garbage", "not a program"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"made for other sources", flipped(good, 22)},  // in the check after the magic
        {"another binary format", flipped(good, 30)},
    };
    // Each case overwrites the file whole, so none depends on what the case before left there.
    for (const auto& [what, content] : bad) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Files::writeAtomically(file.string(), content));
        gl::ProgramCache cache(shaders, dir);
        gl::Program* p = cache.get("unlit");
        ASSERT_NE(p, nullptr);
        GLint linked = 0;
        glGetProgramiv(p->id, GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
        EXPECT_EQ(Files::read(file.string()).content.size(), good.size()) << "replaced";
    }
}

}  // namespace
}  // namespace orbiclast
