#pragma once

#include <functional>
#include <string>

namespace orbiclast {

// A folder of the page's file system kept in the browser's IndexedDB, so that what the game
// saves there outlives the page.
//
// `mount` puts the browser's copy in place of the folder and calls `ready` once it has been
// read in (before that nothing there may be read or written). Where the browser refuses its
// storage (a private window, storage turned off) or the copy cannot be read, `ready` still
// runs, with the folder in memory only, and the problem is reported. After `changed`
// (callable from any thread) the folder is written back within about half a second, one
// write at a time, so a burst of saves makes one write; a write that finds a file gone midway
// (renamed by a save on another thread) is made again. The first write the browser refuses
// (its quota is full) is reported and nothing more is written: the game goes on without
// saving. Each problem is reported once per page, through `report`, on the main thread.
class WebStorage {
public:
    enum class Problem { Refused, Full, Failed };
    using Ready = std::function<void()>;
    using Report = std::function<void(Problem problem)>;

    static void mount(const std::string& folder, Ready ready, Report report);
    static void changed();
    // Writes back now what has changed, without waiting (when the page stops).
    static void flush();
    // False once the browser refused or a write failed.
    static bool saving();
};

}  // namespace orbiclast
