#pragma once

namespace orbiclast::test {

// Every test starts from the state a fresh process has: the game state (planet, countries,
// quality, skull flag), the installed services, the screen size, the clip recorder and the
// folder overrides. TestMain installs this before the first test, so no test restores globals
// by hand; a test sets only what it needs.
void installTestContext();

// The same restore, for a test that needs a fresh start part-way through.
void restoreGlobalState();

}  // namespace orbiclast::test
