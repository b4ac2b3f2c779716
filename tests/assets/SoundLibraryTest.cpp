/*
 * Checks that loading sounds through the disk cache gives the same samples whatever state the
 * cache is in. One cold load fills a seed folder and its result is the reference; most tests copy
 * that folder, remove, damage or add files, load again and compare. Because a remade clip equals a
 * cached one, the log lines are the evidence of which way the clips came, so the log is emptied
 * before each test. The seed folder itself must stay unchanged, as later tests copy it too.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "assets/SoundLibrary.h"
#include "assets/SoundSynth.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Wav.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// Effects, laser hum, music: the order of SoundSynth::catalogue(), which the export test relies on
// when it pairs files with clips by index.
std::vector<std::shared_ptr<const AudioClip>> flatten(const SoundSet& set) {
    auto all = set.effects;
    all.push_back(set.laserHum);
    all.push_back(set.music);
    return all;
}

// A failed ASSERT here ends this helper, not the calling test. Samples are compared for exact
// equality, so a trip through the cache must lose nothing.
void expectSameSounds(const SoundSet& a, const SoundSet& b) {
    const auto x = flatten(a);
    const auto y = flatten(b);
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
        ASSERT_TRUE(x[i] && y[i]);
        EXPECT_EQ(x[i]->name(), y[i]->name());
        EXPECT_EQ(x[i]->samples(), y[i]->samples()) << x[i]->name();
    }
}

size_t countLines(const std::string& fragment) {
    size_t n = 0;
    for (const auto& line : Log::lines()) n += line.find(fragment) != std::string::npos;
    return n;
}

// One cold load for the suite (it synthesises everything); each test works on a copy.
class SoundCache : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps simultaneous runs out of each other's folders; the removal below
        // clears what an earlier run with the same id may have left, so that the load is really
        // cold.
        root = new fs::path(fs::temp_directory_path() /
                            ("orbiclast_sounds_" + std::to_string(::getpid())));
        fs::remove_all(*root);
        reference = new SoundSet(SoundLibrary::load((*root / "seed").string()));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root);
        delete root;
        delete reference;
        // Repeated from the export test, where a failed ASSERT returns before the reset and would
        // leave the global root changed.
        Paths::reset();
    }
    void SetUp() override { Log::clearLines(); }

    // A warm cache folder of this test's own.
    static std::string copyOfCache(const std::string& name) {
        const fs::path dir = *root / name;
        fs::remove_all(dir);
        fs::create_directories(dir.parent_path());
        fs::copy(*root / "seed", dir, fs::copy_options::recursive);
        return dir.string();
    }
    static std::string clipFile(const std::string& cacheDir, const std::string& name) {
        return cacheDir + "/v" + std::to_string(SoundSynth::kVersion) + "/" + name + ".wav";
    }

    static fs::path* root;
    static SoundSet* reference;
};

fs::path* SoundCache::root = nullptr;
SoundSet* SoundCache::reference = nullptr;

TEST_F(SoundCache, ColdLoadStoresEveryClipAndWarmLoadReadsThemBack) {
    const std::string seed = (*root / "seed").string();
    for (const SoundInfo& info : SoundSynth::catalogue()) {
        EXPECT_TRUE(fs::exists(clipFile(seed, info.name))) << info.name;
    }
    const std::string dir = copyOfCache("warm");
    const SoundSet warm = SoundLibrary::load(dir);
    EXPECT_TRUE(Log::contains("20 clips from")) << "nothing should be made again";
    expectSameSounds(warm, *reference);

    // A warm folder from before folders were marked gets its marker, so that it can be cleaned
    // up once a later version replaces it.
    const std::string versionDir = dir + "/v" + std::to_string(SoundSynth::kVersion);
    // The ASSERT also proves that the copied folder had a marker, so its presence after the load
    // means it was written again.
    ASSERT_TRUE(fs::remove(versionDir + "/.orbiclast-sounds"));
    SoundLibrary::load(dir);
    EXPECT_TRUE(fs::exists(versionDir + "/.orbiclast-sounds"));
}

TEST_F(SoundCache, TheTwoPartsFillTheirOwnSlotsAndKeepEachOthersManifestLines) {
    const std::string dir = copyOfCache("parts");
    // One effect is missing, so the effects part has something to make and must store a manifest
    // that still lists the music.
    ASSERT_TRUE(fs::remove(clipFile(dir, "09_select_click")));
    const SoundSet effects = SoundLibrary::load(dir, SoundLibrary::Part::Effects);
    // 19 is the 18 effects plus the laser hum; the music is the twentieth clip.
    EXPECT_TRUE(Log::contains("made 1 of 19 clips")) << "only the missing clip is made";
    const SoundSet music = SoundLibrary::load(dir, SoundLibrary::Part::Music);
    EXPECT_TRUE(Log::contains("the music from")) << "the effects part kept the music's line";
    EXPECT_FALSE(effects.music);
    EXPECT_TRUE(effects.laserHum);
    ASSERT_TRUE(music.music);
    for (const auto& clip : music.effects) EXPECT_FALSE(clip);

    SoundSet joined = effects;
    joined.music = music.music;
    expectSameSounds(joined, *reference);
    Log::clearLines();
    SoundLibrary::load(dir);
    EXPECT_TRUE(Log::contains("20 clips from")) << "nothing should be made again";
}

TEST_F(SoundCache, DamagedFilesAreMadeAgainAndRepaired) {
    const std::string dir = copyOfCache("damaged");
    auto bytes = [&](const std::string& name) {
        std::ifstream in(clipFile(dir, name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto store = [&](const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the next load reads it.
        std::ofstream(clipFile(dir, name), std::ios::binary | std::ios::trunc) << content;
    };
    store("09_select_click", bytes("09_select_click").substr(0, 1000));  // truncated
    std::string flipped = bytes("12_explosion");
    flipped[flipped.size() / 2] ^= 0x55;  // still a valid WAV: only the checksum tells
    store("12_explosion", flipped);
    store("05_planet_added_chime", "not a sound at all");
    // A missing file is made again but not reported as damaged, hence 3 damaged lines and 4 clips
    // made below.
    fs::remove(clipFile(dir, "01_water_splash"));
    // A folder an older version of the game made looks like the current one, marker included.
    const fs::path stale = fs::path(dir) / "v0";
    fs::copy(fs::path(dir) / ("v" + std::to_string(SoundSynth::kVersion)), stale,
             fs::copy_options::recursive);

    const SoundSet repaired = SoundLibrary::load(dir);
    expectSameSounds(repaired, *reference);
    EXPECT_EQ(countLines("is damaged"), 3u);
    EXPECT_TRUE(Log::contains("made 4 of 20 clips"));
    EXPECT_FALSE(fs::exists(stale)) << "folders of other versions are cleared";

    Log::clearLines();
    expectSameSounds(SoundLibrary::load(dir), *reference);
    EXPECT_TRUE(Log::contains("20 clips from")) << "the repair was stored";
}

// $ORBICLAST_CACHE_DIR set to a folder of the player's own: its v* folders are not ours.
TEST_F(SoundCache, CleaningUpRemovesOnlyVersionFoldersTheGameMade) {
    const std::string dir = copyOfCache("foreign");
    const fs::path base(dir);
    fs::remove(clipFile(dir, "01_water_splash"));  // so that the cache is rewritten
    const fs::path outside = *root / "outside";
    fs::create_directories(outside / "inside");
    // Lies behind the vlink entry planted below: a cleanup that followed the link would delete it.
    std::ofstream(outside / "inside" / "precious.txt") << "keep";
    struct Planted {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Things a cleanup could mistake for old version folders: a name that merely starts with v, a
    // plain file, a version folder with no marker, and a link to a folder elsewhere.
    const Planted planted[] = {
        {"videos", [](const fs::path& p) { fs::create_directories(p / "holiday"); }},
        {"v1.2-backup", [](const fs::path& p) { std::ofstream(p) << "a file"; }},
        {"v7",
         [](const fs::path& p) {
             fs::create_directories(p);
             std::ofstream(p / "x.wav") << "x";
         }},
        {"vlink", [&](const fs::path& p) { fs::create_directory_symlink(outside, p); }},
    };
    for (const Planted& p : planted) p.make(base / p.name);

    expectSameSounds(SoundLibrary::load(dir), *reference);
    // A clip was made, so the cache was rewritten and the cleanup had its occasion; otherwise the
    // checks below would prove little.
    ASSERT_TRUE(Log::contains("made 1 of 20 clips"));
    // symlink_status looks at the link itself, while exists on the plain path would follow it to
    // the target.
    for (const Planted& p : planted)
        EXPECT_TRUE(fs::exists(fs::symlink_status(base / p.name))) << p.name;
    EXPECT_TRUE(fs::exists(base / "videos" / "holiday"));
    EXPECT_TRUE(fs::exists(base / "v7" / "x.wav"));
    EXPECT_TRUE(fs::exists(outside / "inside" / "precious.txt"));
}

TEST_F(SoundCache, UnwritableCacheStillGivesEverySound) {
    // A plain file in place of the parent folder makes creating the cache fail even for root, whom
    // missing write permission would not stop.
    const fs::path blocker = *root / "blocker";
    std::ofstream(blocker) << "a file where the cache folder should be";
    const SoundSet sounds = SoundLibrary::load((blocker / "sounds").string());
    expectSameSounds(sounds, *reference);
    EXPECT_TRUE(Log::contains("cannot cache"));
}

TEST_F(SoundCache, ExportWritesWavFilesThatReadBack) {
    // Moves the game's folders into the test's temporary one and puts a warm cache at the default
    // place there.
    Paths::setRoot((*root / "export_root").string());
    fs::create_directories(Paths::cacheDir());
    fs::copy(*root / "seed", SoundLibrary::defaultCacheDir(), fs::copy_options::recursive);

    const std::string out = (*root / "exported").string();
    std::vector<std::string> written;
    ASSERT_TRUE(exportSounds(out, &written));
    // The sizes must agree before i is used to index the catalogue and the expected clips.
    ASSERT_EQ(written.size(), SoundSynth::catalogue().size());
    const auto expected = flatten(*reference);
    for (size_t i = 0; i < written.size(); ++i) {
        std::string error;
        const auto clip = Wav::read(written[i], &error);
        ASSERT_TRUE(clip) << written[i] << ": " << error;
        EXPECT_EQ(clip->name(), SoundSynth::catalogue()[i].name);
        EXPECT_EQ(clip->samples(), expected[i]->samples()) << written[i];
    }

    const fs::path blocker = *root / "export_blocker";
    std::ofstream(blocker) << "x";
    EXPECT_FALSE(exportSounds((blocker / "out").string()));
    Paths::reset();
}

}  // namespace
}  // namespace orbiclast
