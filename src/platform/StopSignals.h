#pragma once

namespace orbiclast {

// SIGTERM and SIGINT as a request to stop: the first one only raises a flag that the frame
// loop reads, so the run ends cleanly at the next frame (state written, settings saved, log
// closed). The handler removes itself when it runs, so a second signal ends a run that no
// longer reaches its frame loop. SDL keeps a handler it finds installed, so this works the
// same with and without a window.
class StopSignals {
public:
    static void install();
    static bool requested();
    // The signal that asked, 0 for none.
    static int signalNumber();
};

}  // namespace orbiclast
