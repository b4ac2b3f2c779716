#pragma once

#include <functional>
#include <memory>

#include "platform/Advertising.h"
#include "platform/Analytics.h"
#include "platform/SettingsStore.h"

namespace orbiclast {

// Where game code finds the outside services. `src/app` installs the real or scripted
// implementations at start; until then each service is a stand-in that does nothing, so game
// code never checks for null. Main thread only.
class Services {
public:
    // The reference stays valid until the next setAnalytics or reset; don't keep it longer.
    static Analytics& analytics();
    // Null installs the stand-in that drops events.
    static void setAnalytics(std::shared_ptr<Analytics> analytics);

    // The player's persistent settings. The stand-in keeps values in memory only.
    static SettingsStore& settings();
    static void setSettings(std::shared_ptr<SettingsStore> settings);

    // The advertising network. The stand-in never starts, so nothing is ever loaded.
    static Advertising& advertising();
    static void setAdvertising(std::shared_ptr<Advertising> advertising);

    // Ends the game as closing its window does (the app installs it on desktops, where the
    // player quits a game; phones have none). The stand-in is none: canQuit() is false and
    // quit() does nothing, so the game offers no Quit.
    static void setQuit(std::function<void()> quit);
    static bool canQuit();
    static void quit();

    // Back to the stand-ins (tests call this between cases).
    static void reset();
};

}  // namespace orbiclast
