#pragma once

#include "app/CommandLine.h"

namespace orbiclast {

// Runs the game with the options of the command line and returns the process exit status:
// 0 after a normal run, 1 when something needed at start (a replay script, the window) is
// unusable; the reason is printed on stderr and in the log.
int runApp(const AppOptions& options);

}  // namespace orbiclast
