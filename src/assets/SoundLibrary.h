#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AudioClip.h"

namespace orbiclast {

// Every sound of the game, ready to hand to audio sources.
struct SoundSet {
    std::vector<std::shared_ptr<const AudioClip>> effects;  // the effect table, by index
    std::shared_ptr<const AudioClip> laserHum;
    std::shared_ptr<const AudioClip> music;
};

// Gives the sounds SoundSynth makes, kept between runs as 16-bit WAV files in a cache
// folder: <cacheDir>/v<SoundSynth::kVersion>/<name>.wav with a manifest of lengths and
// checksums. A file is used only when it is present, parses, has the expected format and
// length and matches its checksum; any other file is made again and rewritten. The cache
// only saves time: a folder that cannot be read or written is logged and the sounds are
// made in memory. When the cache is rewritten, folders of other versions are removed, but
// only those the game made: each version folder holds a marker file, and a `v*` folder
// without one (or a link to a folder) is left alone.
//
// A start that must not wait for the music loads in two parts: the effects (the table and the
// laser hum) and then the music, each filling only its own slots of the set it returns. The
// parts may run on different threads at the same time; each updates the manifest for its own
// clips and keeps the other's entries.
class SoundLibrary {
public:
    enum class Part { All, Effects, Music };
    static std::string defaultCacheDir();  // Paths::cacheDir() + "/sounds"
    static SoundSet load(const std::string& cacheDir = defaultCacheDir(), Part part = Part::All);
    // Whether the manifest lists every clip of `part` and their files are there: a quick
    // guess that load() will only read, without checking the files.
    static bool looksCached(const std::string& cacheDir, Part part);
    static SoundSet synthesizeAll();
};

// Writes every sound as <dir>/<name>.wav (16-bit PCM), creating `dir`; the sounds come from
// SoundLibrary::load(), so a warm cache makes this quick. Returns false, with the reason in
// the log, when `dir` or any file cannot be written; the paths written so far go to
// `written` when given.
bool exportSounds(const std::string& dir, std::vector<std::string>* written = nullptr);

}  // namespace orbiclast
