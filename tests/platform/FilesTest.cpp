// Reading and replacing files the player (or anyone with access to the folders) may have
// replaced with something hostile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

struct NotAFileCase {
    const char* label;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const NotAFileCase& c, std::ostream* out) {
    *out << c.label;
}

class FilesReadNotAFile : public testing::TestWithParam<NotAFileCase> {
protected:
    test::TempDir dir;
};

// Each of these used to block in open() or read without end; run in a child so a regression
// fails instead of hanging the suite.
TEST_P(FilesReadNotAFile, IsRefusedAtOnceWithoutReading) {
    const std::string path = dir.file("settings.json");
    GetParam().make(path);
    const test::ChildResult child = test::runInChild(
        [&] {
            const FileRead read = Files::read(path);
            if (read.ok || !read.content.empty()) return 1;
            if (read.missing) return 2;
            if (read.reason != "not a regular file") return 3;
            return read.error == "cannot read " + path + ": not a regular file" ? 0 : 4;
        },
        5.0);
    ASSERT_TRUE(child.finished) << "the read blocked or died (signal " << child.signal << ")";
    EXPECT_EQ(child.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FilesReadNotAFile,
    testing::Values(
        NotAFileCase{"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        NotAFileCase{"folder", [](const std::string& p) { fs::create_directories(p); }},
        NotAFileCase{"linkToDevZero",
                     [](const std::string& p) { fs::create_symlink("/dev/zero", p); }},
        NotAFileCase{"linkToFifo",
                     [](const std::string& p) {
                         ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0644), 0);
                         fs::create_symlink(p + ".fifo", p);
                     }}),
    [](const testing::TestParamInfo<NotAFileCase>& param) { return param.param.label; });

struct SizeCase {
    const char* label;
    std::uintmax_t size;
    std::size_t maxBytes;
    bool ok;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
    *out << c.label;
}

class FilesReadSize : public testing::TestWithParam<SizeCase> {};

TEST_P(FilesReadSize, FilesAboveTheLimitAreRefused) {
    const SizeCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("file");
    test::writeBytes(path, "");
    fs::resize_file(path, c.size);  // sparse: large sizes cost no disk
    const FileRead read = Files::read(path, c.maxBytes);
    EXPECT_EQ(read.ok, c.ok) << read.error;
    if (c.ok) {
        EXPECT_EQ(read.content.size(), c.size);
    } else {
        EXPECT_TRUE(read.content.empty());
        EXPECT_EQ(read.reason.rfind("larger than ", 0), 0u) << read.reason;
        EXPECT_FALSE(read.missing);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FilesReadSize,
    testing::Values(SizeCase{"empty", 0, 1000, true}, SizeCase{"atTheLimit", 1000, 1000, true},
                    SizeCase{"oneByteOver", 1001, 1000, false},
                    SizeCase{"defaultLimit", Files::kMaxReadBytes + 1, Files::kMaxReadBytes, false},
                    SizeCase{"huge", std::uintmax_t{1} << 40, Files::kMaxReadBytes, false}),
    [](const testing::TestParamInfo<SizeCase>& param) { return param.param.label; });

TEST(FilesRead, MissingPathsAreMarkedMissing) {
    test::TempDir dir;
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    for (const std::string& path : {dir.file("absent"), dir.file("dangling")}) {
        const FileRead read = Files::read(path);
        EXPECT_FALSE(read.ok) << path;
        EXPECT_TRUE(read.missing) << path;
        EXPECT_EQ(read.reason, "no such file") << path;
        EXPECT_NE(read.error.find(path), std::string::npos) << read.error;
    }
    test::writeBytes(dir.file("target"), "through the link");
    fs::create_symlink(dir.file("target"), dir.file("link"));
    EXPECT_EQ(Files::read(dir.file("link")).content, "through the link");
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Restores the process umask when a test is done with it.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t previous_;
};

class FilesReplaceKeepsMode : public testing::TestWithParam<mode_t> {};

TEST_P(FilesReplaceKeepsMode, OfTheFileItReplaces) {
    const UmaskScope umask(022);
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, "old");
    fs::permissions(path, static_cast<fs::perms>(GetParam()));
    ASSERT_TRUE(Files::writeAtomically(path, "new"));
    EXPECT_EQ(test::readBytes(path), "new");
    EXPECT_EQ(modeOf(path), GetParam()) << std::oct << modeOf(path);
}

INSTANTIATE_TEST_SUITE_P(Modes, FilesReplaceKeepsMode,
                         testing::Values(0644, 0600, 0640, 0664, 0604, 0444),
                         [](const testing::TestParamInfo<mode_t>& param) {
                             char name[8];
                             std::snprintf(name, sizeof name, "m%03o", param.param);
                             return std::string(name);
                         });

TEST(FilesReplace, ANewFileIsCreatedAsAnyOtherFileWouldBe) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    for (const Case c : {Case{022, 0644}, Case{002, 0644}, Case{077, 0600}, Case{027, 0640}}) {
        const UmaskScope umask(c.umask);
        test::TempDir dir;
        const std::string path = dir.file("new.json");
        ASSERT_TRUE(Files::writeAtomically(path, "{}"));
        EXPECT_EQ(modeOf(path), c.expected) << "umask " << std::oct << c.umask;
    }
}

struct FaultCase {
    const char* step;
    const char* errorStart;
    bool newContentInPlace;  // the fault comes after the rename
};

void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.step;
}

class FilesReplaceFault : public testing::TestWithParam<FaultCase> {
protected:
    void TearDown() override { Files::setFaultHook({}); }
};

TEST_P(FilesReplaceFault, FailsCleanlyAtEveryStep) {
    const FaultCase& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.file("settings.json");
    test::writeBytes(path, "old");
    fs::permissions(path, static_cast<fs::perms>(0640));
    int calls = 0;
    Files::setFaultHook([&](std::string_view step) {
        ++calls;
        return step == c.step ? ENOSPC : 0;
    });
    std::string error;
    EXPECT_FALSE(Files::writeAtomically(path, std::string(200000, 'n'), &error));
    EXPECT_GT(calls, 0);
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
    EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
    if (c.newContentInPlace) {
        EXPECT_EQ(test::readBytes(path), std::string(200000, 'n'));
    } else {
        EXPECT_EQ(test::readBytes(path), "old");
    }
    EXPECT_EQ(modeOf(path), 0640u);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        ++entries;
        EXPECT_EQ(entry.path().string(), path) << "left behind";
    }
    EXPECT_EQ(entries, 1);

    Files::setFaultHook({});
    EXPECT_TRUE(Files::writeAtomically(path, "later"));
    EXPECT_EQ(test::readBytes(path), "later");
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FilesReplaceFault,
    testing::Values(FaultCase{"open", "cannot create a temporary file beside", false},
                    FaultCase{"chmod", "cannot set the mode of", false},
                    FaultCase{"write", "cannot write", false},
                    FaultCase{"sync", "cannot sync", false},
                    FaultCase{"close", "cannot close", false},
                    FaultCase{"rename", "cannot rename a temporary file over", false},
                    FaultCase{"sync folder", "cannot sync folder", true}),
    [](const testing::TestParamInfo<FaultCase>& param) {
        std::string name = param.param.step;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The browser's copy of the saved files follows every file put in place, and only those.
TEST(FilesWriteListener, HearsOfEveryFilePutInPlace) {
    test::TempDir dir;
    std::vector<std::string> heard;
    Files::setWriteListener([&](const std::string& path) { heard.push_back(path); });
    const std::string settings = dir.file("settings.json");
    EXPECT_TRUE(Files::writeAtomically(settings, "{}"));
    EXPECT_EQ(Files::writeNew(dir.file("shot.png"), "png"), dir.file("shot.png"));
    EXPECT_EQ(Files::writeNew(dir.file("shot.png"), "png"), dir.file("shot (2).png"));
    Files::setFaultHook([](std::string_view step) { return step == "write" ? ENOSPC : 0; });
    EXPECT_FALSE(Files::writeAtomically(settings, "lost"));
    EXPECT_EQ(Files::writeNew(dir.file("shot.png"), "png"), "");
    // In place although its folder does not sync.
    Files::setFaultHook([](std::string_view step) { return step == "sync folder" ? EIO : 0; });
    EXPECT_FALSE(Files::writeAtomically(settings, "kept"));
    Files::setFaultHook({});
    Files::setWriteListener({});
    EXPECT_TRUE(Files::writeAtomically(settings, "unheard"));
    EXPECT_EQ(heard, (std::vector<std::string>{settings, dir.file("shot.png"),
                                               dir.file("shot (2).png"), settings}));
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesWriteNew, TakesTheNextFreeNameAndLeavesWhatIsThereAlone) {
    struct Case {
        const char* there;
        std::function<void(const test::TempDir& dir, const std::string& path)> make;
        const char* written;
    };
    const Case cases[] = {
        {"nothing", [](const test::TempDir&, const std::string&) {}, "a.png"},
        {"a file", [](const test::TempDir&, const std::string& p) { test::writeBytes(p, "old"); },
         "a (2).png"},
        {"a link to a file",
         [](const test::TempDir& d, const std::string& p) {
             test::writeBytes(d.file("victim"), "old");
             fs::create_symlink(d.file("victim"), p);
         },
         "a (2).png"},
        {"a dangling link",
         [](const test::TempDir& d, const std::string& p) {
             fs::create_symlink(d.file("victim"), p);
         },
         "a (2).png"},
        {"a folder", [](const test::TempDir&, const std::string& p) { fs::create_directories(p); },
         "a (2).png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.there);
        test::TempDir dir;
        const std::string path = dir.file("pics/a.png");
        fs::create_directories(dir.file("pics"));
        c.make(dir, path);
        const bool hadVictim = fs::exists(dir.file("victim"));
        std::string error;
        EXPECT_EQ(Files::writeNew(path, "new", &error), dir.file(std::string("pics/") + c.written))
            << error;
        EXPECT_EQ(test::readBytes(dir.file(std::string("pics/") + c.written)), "new");
        if (hadVictim) {
            EXPECT_EQ(test::readBytes(dir.file("victim")), "old");
        }
        EXPECT_EQ(fs::exists(dir.file("victim")), hadVictim) << "nothing made through the link";
        EXPECT_EQ(namesIn(dir.file("pics")).size(), std::string(c.there) == "nothing" ? 1u : 2u);
    }
}

TEST(FilesWriteNew, ThreeSavesUnderOneNameMakeThreeFiles) {
    test::TempDir dir;
    const std::string path = dir.file("Orbiclast 2026-12-24 03-05-09.png");
    for (const char* content : {"first", "second", "third"}) {
        EXPECT_FALSE(Files::writeNew(path, content).empty());
    }
    EXPECT_EQ(namesIn(dir.path()),
              (std::vector<std::string>{"Orbiclast 2026-12-24 03-05-09 (2).png",
                                        "Orbiclast 2026-12-24 03-05-09 (3).png",
                                        "Orbiclast 2026-12-24 03-05-09.png"}));
    EXPECT_EQ(test::readBytes(path), "first");
    EXPECT_EQ(test::readBytes(dir.file("Orbiclast 2026-12-24 03-05-09 (3).png")), "third");

    EXPECT_EQ(Files::numberedName("/p/clip.webp", 1), "/p/clip.webp");
    EXPECT_EQ(Files::numberedName("/p/clip.webp", 12), "/p/clip (12).webp");
    EXPECT_EQ(Files::numberedName("/p/no extension", 2), "/p/no extension (2)");
}

TEST(FilesWriteNew, FailsWithoutLeavingATemporaryFile) {
    struct Case {
        int err;
        const char* errorStart;
    };
    for (const Case c : {Case{ENOSPC, "cannot move a temporary file to"},
                         Case{EEXIST, "cannot find a free name for"}}) {
        test::TempDir dir;
        int renames = 0;
        Files::setFaultHook([&](std::string_view step) {
            renames += step == "rename";
            return step == "rename" ? c.err : 0;
        });
        std::string error;
        EXPECT_EQ(Files::writeNew(dir.file("a.png"), "new", &error), "");
        Files::setFaultHook({});
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_EQ(renames, c.err == EEXIST ? 1000 : 1) << "every name up to (1000), then none";
        EXPECT_TRUE(namesIn(dir.path()).empty());
    }
}

}  // namespace
}  // namespace orbiclast
