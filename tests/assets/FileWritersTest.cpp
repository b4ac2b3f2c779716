// Every file the game writes goes through Files: a symbolic link that someone with access to
// the folder planted at the file's name, or at a name a writer could use for its temporary
// file, is replaced or passed by, never written through.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetCache.h"
#include "assets/ImageFile.h"
#include "assets/SoundLibrary.h"
#include "platform/ClipRecorder.h"
#include "platform/Files.h"
#include "platform/ImageData.h"
#include "platform/ScreenCapture.h"
#include "platform/ShareSheet.h"
#include "platform/Texture.h"
#include "platform/Wav.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// One way the game writes files, run by the shared test below. The listed files decide where links
// are planted and which paths are checked, so they must match what the write function really
// produces.
struct WriterCase {
    const char* label;
    // The files it writes, relative to the folder it is given.
    std::vector<std::string> files;
    // Gets a folder that already exists and holds the planted links, and returns true only if the
    // write succeeded.
    std::function<bool(const std::string& folder)> write;
    // Save to Pictures never replaces: it writes "<name> (2)<ext>" beside the link instead.
    bool replaces = true;
};

// GoogleTest finds this overload by argument type and prints the label instead of the raw bytes of
// the struct.
void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.label;
}

Texture2D picture() {
    return Texture2D(8, 6, glm::u8vec4(200, 40, 20, 255));
}

const std::vector<WriterCase>& writers() {
    static const std::vector<WriterCase> cases = {
        {"screenshot",
         {"shot.png"},
         [](const std::string& folder) {
             return ScreenCapture::writePng(picture(), folder + "/shot.png");
         }},
        {"sharePicture",
         {"shared img.png"},
         [](const std::string& folder) {
             std::string error;
             return Desktop::writeRgbPng(picture(), folder + "/shared img.png", error);
         }},
        {"clip",
         {"a.webp"},
         [](const std::string& folder) {
             ClipRing ring(2, 16, 8);
             // One frame of 16 by 8 pixels at four bytes each, matching the size the ring was made
             // with.
             const std::vector<uint8_t> frame(16 * 8 * 4, 128);
             ring.push(frame.data());
             std::string error;
             return writeWebpClip(ring, folder + "/a.webp", 70.0f, nullptr, error);
         }},
        {"wav",
         {"blip.wav"},
         [](const std::string& folder) {
             return Wav::write(folder + "/blip.wav", AudioClip("blip", 44100, 1, {0.1f, -0.1f}));
         }},
        {"exportSounds",
         {"out/12_explosion.wav"},
         [](const std::string& folder) {
             // Set for the length of this call, so the export works with the tests' cache folder.
             const test::ScopedEnv cache{"ORBICLAST_CACHE_DIR", ORBICLAST_TEST_CACHE};
             return exportSounds(folder + "/out");
         }},
        {"soundCache",
         {"v1/manifest.txt", "v1/12_explosion.wav"},
         [](const std::string& folder) { return SoundLibrary::load(folder).effects.size() > 12; }},
        {"assetCache",
         {"key.img"},
         [](const std::string& folder) {
             const AssetCache cache(folder);
             // If the cache named its files differently, the links would be planted where nothing
             // is written and the case would prove nothing.
             EXPECT_EQ(cache.pathFor("key"), folder + "/key.img") << "the case names the file";
             ImageData image(4, 4);
             image.pixels.assign(image.byteSize(), 7);
             return cache.store("key", 1, image);
         }},
        {"generatedImage",
         {"ring.png"},
         [](const std::string& folder) {
             ImageData image(4, 4);
             image.pixels.assign(image.byteSize(), 90);
             return ImageFile::writePng(image, folder + "/ring.png");
         }},
        {"saveToPictures",
         {"Orbiclast.png"},
         [](const std::string& folder) {
             // The source lies beside the folder, not in it, so it stays clear of the planted
             // names and the final scan.
             test::writeBytes(folder + "/../source.png", "the picture");
             std::string error;
             // The link already occupies the plain name, so success means getting back the
             // numbered one.
             return Desktop::saveCopy(folder + "/../source.png", folder + "/Orbiclast.png",
                                      error) == folder + "/Orbiclast (2).png";
         },
         false},
    };
    return cases;
}

// Looks at the link itself; a status call that followed it would describe the victim instead. The
// error code overload makes a missing path give false rather than throw.
bool isLink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

class FileWriters : public testing::TestWithParam<WriterCase> {
protected:
    // The hook is shared state and captures locals of the test by reference. Clearing it here
    // covers a test that stops at a failed assertion, after which those locals no longer exist.
    void TearDown() override { Files::setFaultHook({}); }
    test::TempDir dir;
};

TEST_P(FileWriters, NeverWriteThroughAPlantedLink) {
    const WriterCase& c = GetParam();
    const std::string folder = dir.file("folder");
    const std::string victim = dir.file("victim");
    test::writeBytes(victim, "precious");
    fs::create_directories(folder);
    // The names writers used to write before renaming, and the file itself.
    std::vector<std::string> planted;
    for (const std::string& file : c.files) {
        // Some cases write into a subfolder such as v1, which must exist before a link can be put
        // there.
        fs::create_directories(fs::path(folder + "/" + file).parent_path());
        for (const char* suffix : {"", ".part", ".tmp"}) {
            planted.push_back(folder + "/" + file + suffix);
            // The target exists and is writable, so a writer that followed the link would succeed
            // and change the victim rather than fail.
            fs::create_symlink(victim, planted.back());
        }
    }
    std::vector<std::string> steps;
    // Records the steps Files announces. Returning 0 injects no fault, so the write can run to its
    // end.
    Files::setFaultHook([&](std::string_view step) {
        steps.emplace_back(step);
        return 0;
    });

    ASSERT_TRUE(c.write(folder));
    Files::setFaultHook({});

    EXPECT_EQ(test::readBytes(victim), "precious");
    // An intact victim is not enough: the recorded steps also show that the writer took the shared
    // path, with a sync and a rename.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "sync"), steps.end()) << "not through Files";
    EXPECT_NE(std::find(steps.begin(), steps.end(), "rename"), steps.end()) << "not through Files";
    for (const std::string& path : planted) {
        const bool temporary = path.ends_with(".part") || path.ends_with(".tmp");
        // For the screenshot, shot.png must have become a regular file while shot.png.part and
        // shot.png.tmp are still links. A writer that does not replace leaves all three as links.
        const bool isFile = !temporary && c.replaces;
        EXPECT_EQ(isLink(path), !isFile) << path;
        if (isFile) {
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
            EXPECT_GT(fs::file_size(path), 0u) << path;
        }
    }
    if (!c.replaces) {
        EXPECT_EQ(test::readBytes(folder + "/Orbiclast (2).png"), "the picture");
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The hyphen tells the temporary names of Files apart from the planted ones, which end in
        // .tmp.
        EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos) << "left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Writers, FileWriters, testing::ValuesIn(writers()),
                         [](const testing::TestParamInfo<WriterCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, which limits what a label may contain.
                             return std::string(param.param.label);
                         });

}  // namespace
}  // namespace orbiclast
