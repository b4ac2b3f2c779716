/*
 * Turns the sound catalogue into a filled set of shared clips, reading WAV files from a versioned
 * folder where they pass the checks and synthesizing the rest. load() drives it: it reads the
 * manifest, tries the cached clip of every catalogue entry in the requested part, puts the result
 * in its slot and remembers what it had to make. Storing follows a fixed order of marker, WAV
 * files, manifest, then removal of other version folders, and a failure stops the later steps
 * without losing the sounds in memory. The manifest file is the one thing two concurrent loads
 * both rewrite, so a process-wide mutex guards its merge.
 */
#include "assets/SoundLibrary.h"

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "assets/SoundSynth.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Wav.h"

namespace orbiclast {
namespace {

namespace fs = std::filesystem;

// One manifest line without its name. It describes the clip as it was stored, so a WAV file
// replaced or cut short since then no longer agrees with it.
struct ManifestEntry {
    int frames = 0;
    int channels = 0;
    uint64_t checksum = 0;
};

using Manifest = std::map<std::string, ManifestEntry>;

// FNV-1a over the 16-bit samples, little-endian.
uint64_t checksum(const AudioClip& clip) {
    // An empty clip hashes to this starting value.
    uint64_t h = 0xCBF29CE484222325ull;
    for (float sample : clip.samples()) {
        // Hashing the 16-bit value, not the float, ties the sum to what a WAV file stores, so a
        // clip has the same sum before writing and after reading back.
        const auto u = static_cast<uint16_t>(AudioClip::toInt16(sample));
        h = (h ^ (u & 0xFFu)) * 0x100000001B3ull;
        h = (h ^ (u >> 8)) * 0x100000001B3ull;
    }
    return h;
}

// The music is told apart by name, so the laser hum counts as an effect although it has no table
// slot.
bool inPart(const SoundInfo& info, SoundLibrary::Part part) {
    const bool music = info.name == SoundSynth::musicInfo().name;
    switch (part) {
        case SoundLibrary::Part::All:
            return true;
        case SoundLibrary::Part::Effects:
            return !music;
        case SoundLibrary::Part::Music:
            return music;
    }
    // Reached only for a value outside the enumerators.
    return true;
}

// The two parts of a start update one manifest; each keeps the other's lines.
std::mutex& manifestMutex() {
    // A function-local static is initialised once even when two threads make the first call
    // together.
    static std::mutex mutex;
    return mutex;
}

// Names each version folder this game made, so that cleaning up never touches another folder
// that happens to be called v<something>.
constexpr const char* kMarkerName = ".orbiclast-sounds";

// A failed read gives an empty manifest, which load() treats as nothing cached, so the clips are
// made again.
Manifest readManifest(const std::string& path) {
    Manifest manifest;
    // A manifest lists a few dozen lines; anything bigger is not one.
    const FileRead read = Files::read(path, std::size_t{1} << 20);
    if (!read.ok) return manifest;
    std::istringstream in(read.content);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        ManifestEntry entry;
        std::string hex;
        // A line with a missing or malformed field is skipped, and a repeated name keeps its last
        // line. Fields are split at white space, so a clip name must not contain any.
        if (fields >> name >> entry.frames >> entry.channels >> hex) {
            entry.checksum = std::strtoull(hex.c_str(), nullptr, 16);
            manifest[name] = entry;
        }
    }
    return manifest;
}

// Entries come out sorted by name, in the field order readManifest() expects.
bool writeManifest(const std::string& path, const Manifest& manifest, std::string* error) {
    std::ostringstream out;
    for (const auto& [name, e] : manifest) {
        // Sixteen hex digits for 64 bits, plus the terminating null.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016" PRIx64, e.checksum);
        out << name << ' ' << e.frames << ' ' << e.channels << ' ' << hex << '\n';
    }
    return Files::writeAtomically(path, out.str(), error);
}

// The cached clip when it is whole, with its checksum in `sum`.
std::optional<AudioClip> readCached(const std::string& dir, const SoundInfo& info,
                                    const Manifest& manifest, uint64_t& sum) {
    auto entry = manifest.find(info.name);
    const std::string path = dir + "/" + info.name + ".wav";
    // A missing entry or file returns without a warning: that is a first run, not damage.
    if (entry == manifest.end() || !fs::exists(path)) return std::nullopt;
    std::string error;
    std::optional<AudioClip> clip = Wav::read(path, &error);
    // The clip must match the catalogue, and the manifest must agree on the length, before the
    // slower checksum is worth computing.
    if (clip &&
        (clip->sampleRate() != SoundSynth::kSampleRate || clip->channels() != info.channels ||
         static_cast<int>(clip->frameCount()) != info.frames ||
         entry->second.frames != info.frames)) {
        error = "unexpected format or length";
        clip.reset();
    }
    if (clip) sum = checksum(*clip);
    if (clip && sum != entry->second.checksum) {
        error = "checksum mismatch";
        clip.reset();
    }
    if (!clip) Log::warning("sounds: cached " + path + " is damaged (" + error + "); remaking it");
    return clip;
}

// The marker's presence is what counts; removeOtherVersions() does not read its text.
bool markAsOurs(const std::string& dir, std::string* error) {
    return Files::writeAtomically(dir + "/" + kMarkerName, "orbiclast sound cache\n", error);
}

// Removes the version folders this game made (a real folder, not a link, holding the marker)
// other than `keep`.
void removeOtherVersions(const std::string& cacheDir, const std::string& keep) {
    std::error_code ec;
    // The error_code overloads turn an unreadable folder into an early end of the loop instead of
    // an exception.
    for (fs::directory_iterator it(cacheDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 2 || name[0] != 'v' || name == keep) continue;
        std::error_code ignored;
        // symlink_status() does not follow links, so a link to a folder is not reported as a
        // directory and its target stays untouched.
        if (!fs::is_directory(it->symlink_status(ignored))) continue;
        if (!fs::is_regular_file(fs::symlink_status(it->path() / kMarkerName, ignored))) continue;
        // A folder that cannot be fully deleted is left without a message.
        fs::remove_all(it->path(), ignored);
    }
}

// Moves the clip into shared ownership and files it by table index, then by the laser hum's name;
// anything else lands in the music slot. The returned pointer lets load() write the same clip
// later without copying its samples.
std::shared_ptr<const AudioClip> place(SoundSet& set, const SoundInfo& info, AudioClip clip) {
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    if (info.tableIndex >= 0) {
        set.effects[static_cast<size_t>(info.tableIndex)] = shared;
    } else if (info.name == SoundSynth::laserHumInfo().name) {
        set.laserHum = shared;
    } else {
        set.music = shared;
    }
    return shared;
}

// The table is sized up front because place() assigns by index. Slots of a part that is not loaded
// stay null.
SoundSet emptySet() {
    SoundSet set;
    set.effects.resize(SoundSynth::kTableSize);
    return set;
}

}  // namespace

std::string SoundLibrary::defaultCacheDir() {
    return Paths::cacheDir() + "/sounds";
}

SoundSet SoundLibrary::synthesizeAll() {
    SoundSet set = emptySet();
    for (const SoundInfo& info : SoundSynth::catalogue()) {
        place(set, info, SoundSynth::synthesize(info));
    }
    return set;
}

bool SoundLibrary::looksCached(const std::string& cacheDir, Part part) {
    const std::string dir = cacheDir + "/v" + std::to_string(SoundSynth::kVersion);
    const Manifest manifest = readManifest(dir + "/manifest.txt");
    for (const SoundInfo& info : SoundSynth::catalogue()) {
        if (!inPart(info, part)) continue;
        std::error_code ec;
        if (!manifest.count(info.name) || !fs::is_regular_file(dir + "/" + info.name + ".wav", ec))
            return false;
    }
    return true;
}

SoundSet SoundLibrary::load(const std::string& cacheDir, Part part) {
    const std::string versionName = "v" + std::to_string(SoundSynth::kVersion);
    const std::string dir = cacheDir + "/" + versionName;
    const std::string manifestPath = dir + "/manifest.txt";
    // Read without the lock. Entries the other part adds after this point are picked up by the
    // second read before writing.
    const Manifest cached = readManifest(manifestPath);

    SoundSet set = emptySet();
    Manifest manifest;
    std::vector<std::shared_ptr<const AudioClip>> remade;
    for (const SoundInfo& info : SoundSynth::catalogue()) {
        if (!inPart(info, part)) continue;
        uint64_t sum = 0;
        std::optional<AudioClip> clip = readCached(dir, info, cached, sum);
        // Decided now, because the clip is moved away before the flag is used again.
        const bool make = !clip;
        if (make) {
            clip = SoundSynth::synthesize(info);
            sum = checksum(*clip);
        }
        manifest[info.name] = {info.frames, info.channels, sum};
        auto shared = place(set, info, std::move(*clip));
        if (make) remade.push_back(std::move(shared));
    }
    if (remade.empty()) {
        // A folder cached before folders were marked becomes removable once it is outdated.
        std::lock_guard lock(manifestMutex());
        std::error_code ec;
        // A failure here is ignored, as the sounds are already loaded.
        if (!fs::exists(fs::path(dir) / kMarkerName, ec)) markAsOurs(dir, nullptr);
        Log::info("sounds: " +
                  (part == Part::Music ? std::string("the music")
                                       : std::to_string(manifest.size()) + " clips") +
                  " from " + dir);
        return set;
    }

    Paths::ensure(dir);
    std::string markError;
    // The marker goes in before the WAV files, so a run that stops halfway still leaves a folder
    // that a later version can recognise and remove.
    bool stored = markAsOurs(dir, &markError);
    if (!stored) Log::warning("sounds: cannot cache in " + dir + " (" + markError + ")");
    for (const auto& clip : remade) {
        if (!stored) break;
        std::string error;
        // The first failure ends the writing and leaves the manifest as it was.
        if (!Wav::write(dir + "/" + clip->name() + ".wav", *clip, &error)) {
            Log::warning("sounds: cannot cache " + clip->name() + " (" + error + ")");
            stored = false;
            break;
        }
    }
    const std::string made = part == Part::Music ? std::string("the music")
                                                 : std::to_string(remade.size()) + " of " +
                                                       std::to_string(manifest.size()) + " clips";
    if (stored) {
        // The lock spans read, merge and write. If the music's line appeared while the effects
        // were being made, the read finds it and try_emplace adds it; for names already present,
        // this call's own entries win. Without the lock, two parts could read the same old
        // manifest and the later write would drop the other's lines.
        std::lock_guard lock(manifestMutex());
        // The other part's entries as they are now: it may have written its own meanwhile.
        for (const auto& [name, entry] : readManifest(manifestPath))
            manifest.try_emplace(name, entry);
        std::string error;
        if (!writeManifest(manifestPath, manifest, &error)) {
            Log::warning("sounds: cannot write the manifest (" + error + ")");
            stored = false;
        }
        // Older folders go only once the new manifest is stored.
        if (stored) removeOtherVersions(cacheDir, versionName);
    }
    Log::info("sounds: made " + made + (stored ? ", cached in " + dir : ""));
    return set;
}

bool exportSounds(const std::string& dir, std::vector<std::string>* written) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // An existing folder is no error for create_directories().
    if (ec || !fs::is_directory(dir)) {
        Log::error("export sounds: cannot create " + dir + ": " + ec.message());
        return false;
    }
    // Loading with the default part fills every slot, so the pointers below can be dereferenced
    // without a check.
    const SoundSet set = SoundLibrary::load();
    // Copies the pointers, not the samples.
    std::vector<std::shared_ptr<const AudioClip>> all = set.effects;
    all.push_back(set.laserHum);
    all.push_back(set.music);
    for (const auto& clip : all) {
        const std::string path = dir + "/" + clip->name() + ".wav";
        std::string error;
        if (!Wav::write(path, *clip, &error)) {
            Log::error("export sounds: " + error);
            return false;
        }
        // After a later failure the list still names the files already written.
        if (written) written->push_back(path);
    }
    Log::info("export sounds: wrote " + std::to_string(all.size()) + " files to " + dir);
    return true;
}

}  // namespace orbiclast
