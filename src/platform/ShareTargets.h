#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ShareSheet.h"

namespace orbiclast {

// How one of the share dialog's actions ended. `target` is what the dialog answers with when it
// worked ("save", "copy", "open", "clip", "share", "download"); `notice` is the line shown to
// the player ("Saved in /home/me/Pictures", "Not copied: ..."), empty for none; `file` is the
// file written, if any; `error` is why it failed, empty when it worked.
struct ShareOutcome {
    bool worked = false;
    std::string target;
    std::string notice;
    std::string file;
    std::string error;
};

// One action under way. Polled on the main thread, once a frame, until it has an outcome.
class ShareJob {
public:
    virtual ~ShareJob() = default;
    // The outcome once the action has ended; nullopt while it runs.
    virtual std::optional<ShareOutcome> poll() = 0;
    // Ends the action now, for a new request: a job that can finish by waiting (a clip being
    // written) waits, one that cannot counts as it stands.
    virtual ShareOutcome settle() = 0;
    // What the dialog shows while it runs ("Saving clip 40%"), and how far it has come (0..1).
    virtual std::string progress() const { return ""; }
    virtual float fraction() const { return 0.0f; }
    // The action records the screen: the dialog must be out of the picture until it ends.
    virtual bool recordsScreen() const { return false; }

    // A job that ended as it started.
    static std::unique_ptr<ShareJob> finished(ShareOutcome outcome);
};

// Where the share dialog's actions take the picture or a clip of play. The process has one set,
// chosen at start: the desktop's (the default; see DesktopShareTargets) or the browser's.
class ShareTargets {
public:
    // The dialog's actions, in the order of its buttons from the top.
    enum class Action { Clip, Save, Copy, Open };
    static constexpr Action kActions[] = {Action::Clip, Action::Save, Action::Copy, Action::Open};

    virtual ~ShareTargets() = default;
    // The action's button label; empty when these targets do not offer it.
    virtual std::string label(Action action) const = 0;
    // Starts `action` on the picture of `request` (an absolute path). `name` is the file name a
    // saved copy or clip is given; a target may change its extension to the format it writes.
    // Never null; a job that cannot start ends at once with the reason.
    virtual std::unique_ptr<ShareJob> start(Action action, const ShareRequest& request,
                                            const std::string& name) = 0;

    static ShareTargets& current();
    // Null puts the desktop's back.
    static void set(std::shared_ptr<ShareTargets> targets);
};

// The desktop's: "Save clip" writes the clip recorder's ring as an animated WebP into the
// pictures folder, on a thread of its own (the ring stays paused until it is written); "Save to
// Pictures" copies the picture there (Desktop::saveCopy: nothing there is ever replaced); "Copy
// path" puts the path on the clipboard; "Open" runs the desktop's opener (Desktop::openFile) and
// has worked once the opener has, or when it is still running as a new request comes.
class DesktopShareTargets final : public ShareTargets {
public:
    static constexpr float kClipQuality = 70.0f;
    std::string label(Action action) const override;
    std::unique_ptr<ShareJob> start(Action action, const ShareRequest& request,
                                    const std::string& name) override;
};

}  // namespace orbiclast
