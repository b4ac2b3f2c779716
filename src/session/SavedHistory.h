#pragma once

#include <string>

namespace orbiclast {

// The saved strike history (`HistorySaver::path`) as a start of the game finds it.
//
// `inspect` first removes the temporary files that a save killed midway left beside the file
// (see Files::writeAtomically), then reads and parses it. A file that is there but does not
// load (cut short, damaged, empty, not a regular file, larger than a recipe may be) is moved
// to `<path>.damaged-<UTC time>[-N]`, never replacing a file, the move is logged with the
// reason, and `notice` holds one line to show the player. Nothing ever blocks: a FIFO or a
// device is refused on its type before it is opened. Main thread only.
struct SavedHistory {
    bool ready = false;       // a recipe that loads: Continue may offer it
    int planet = 0;           // its planet, when ready
    std::string notice;       // for the player when the file was set aside; empty otherwise
    std::string damagedCopy;  // where it went; empty when nothing moved

    static SavedHistory inspect(const std::string& path);
    // Moves the file at `path` aside for `problem` (a "FILE:LINE: what" or a read error).
    static SavedHistory setAside(const std::string& path, const std::string& problem);
};

}  // namespace orbiclast
