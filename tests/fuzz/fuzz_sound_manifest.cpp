// The sound cache's manifest (name, frames, channels and checksum per clip) is a text file in
// the cache folder, where anything may be left: whatever it says, the sounds loaded must be
// exactly the ones the synthesizer makes, and the cache must be whole again afterwards, so
// that the next start reads every clip from it.
//
// A warm cache of the effects is made once; each input gets its own copy of it (the clips as
// hard links: the library replaces a file by renaming, never by writing into it) with the
// input as its manifest.

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "assets/SoundLibrary.h"
#include "assets/SoundSynth.h"

namespace fs = std::filesystem;
namespace fuzz = orbiclast::fuzz;
using orbiclast::AudioClip;
using orbiclast::SoundLibrary;
using orbiclast::SoundSet;
using orbiclast::SoundSynth;

namespace {

const std::string kVersionFolder = "v" + std::to_string(SoundSynth::kVersion);

struct WarmCache {
    fs::path folder;  // holds kVersionFolder
    SoundSet sounds;  // as made by the synthesizer
};

const WarmCache& warm() {
    static const WarmCache cache = [] {
        WarmCache made;
        made.folder = fuzz::scratchFolder() / "warm";
        made.sounds = SoundLibrary::load(made.folder.string(), SoundLibrary::Part::Effects);
        FUZZ_CHECK(SoundLibrary::looksCached(made.folder.string(), SoundLibrary::Part::Effects));
        return made;
    }();
    return cache;
}

bool sameSounds(const SoundSet& a, const SoundSet& b) {
    if (a.effects.size() != b.effects.size() || !a.laserHum || !b.laserHum) return false;
    if (a.laserHum->samples() != b.laserHum->samples()) return false;
    for (size_t i = 0; i < a.effects.size(); ++i) {
        if (!a.effects[i] || !b.effects[i]) return false;
        if (a.effects[i]->samples() != b.effects[i]->samples()) return false;
        if (a.effects[i]->channels() != b.effects[i]->channels()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    const WarmCache& cache = warm();
    const fs::path root = fuzz::freshFolder("sounds");
    const fs::path dir = root / kVersionFolder;
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(cache.folder / kVersionFolder)) {
        const std::string name = entry.path().filename().string();
        if (name != "manifest.txt") fs::create_hard_link(entry.path(), dir / name);
    }
    fuzz::writeBytes(dir / "manifest.txt",
                     std::string_view(reinterpret_cast<const char*>(data), size));

    const SoundSet loaded = SoundLibrary::load(root.string(), SoundLibrary::Part::Effects);
    FUZZ_CHECK(sameSounds(loaded, cache.sounds));
    FUZZ_CHECK(!loaded.music);
    FUZZ_CHECK(SoundLibrary::looksCached(root.string(), SoundLibrary::Part::Effects));

    orbiclast::Log::clearLines();
    const SoundSet again = SoundLibrary::load(root.string(), SoundLibrary::Part::Effects);
    FUZZ_CHECK(sameSounds(again, cache.sounds));
    FUZZ_CHECK(!orbiclast::Log::contains("sounds: made"));
    FUZZ_CHECK(!orbiclast::Log::contains("damaged"));
    return 0;
}
