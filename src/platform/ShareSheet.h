#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orbiclast {

class Texture2D;

// The platform's share sheet: hands a file with a subject and a text to wherever the player
// chooses and reports back once. `error`, when not empty, says why there is nothing to share;
// the sheet then only shows it and answers NotShared.
enum class ShareResult { Unknown, Shared, NotShared };
const char* shareResultName(ShareResult result);  // "Unknown", "Shared", "NotShared"

struct ShareRequest {
    std::string filePath;
    std::string subject;
    std::string text;
    std::string error;
};

class ShareSheet {
public:
    // `target` names what the player chose ("save", "copy", "open"); empty when nothing.
    using Answer = std::function<void(ShareResult result, const std::string& target)>;
    virtual ~ShareSheet() = default;
    // Opens the sheet; `answer` is called exactly once, on the main thread, later or at once.
    virtual void open(const ShareRequest& request, Answer answer) = 0;

    // The sheet of the process: a ScriptedShareSheet answering NotShared until one is set.
    static ShareSheet& current();
    static void set(std::shared_ptr<ShareSheet> sheet);
};

// For tests and headless runs: records every request and answers at once with `result` and
// `target`, or keeps the answer for `answerNow` when `holdAnswers`.
class ScriptedShareSheet final : public ShareSheet {
public:
    ShareResult result = ShareResult::NotShared;
    std::string target;
    bool holdAnswers = false;

    void open(const ShareRequest& request, Answer answer) override;
    // Answers the oldest held request; false when none is waiting.
    bool answerNow(ShareResult result, const std::string& target);

    const std::vector<ShareRequest>& requests() const { return requests_; }

private:
    std::vector<ShareRequest> requests_;
    std::vector<Answer> waiting_;
};

// One run of the desktop's opener on a file. The opener (xdg-open) either hands the file to a
// viewer and exits, or shows it itself and exits only when the viewer closes. So a run counts as
// opened when the opener exits with status 0 or is still running `graceSeconds` after it was
// started, and as failed when it cannot be started or exits otherwise. The opener is waited for
// on a thread of its own; a run may be dropped at any time.
class OpenRun {
public:
    enum class State { Running, Opened, Failed };
    // Never blocks.
    State state() const;
    // Why it failed, e.g. "xdg-open exited with status 2 (the file does not exist)"; "" otherwise.
    std::string reason() const;

    struct Progress;  // shared with the waiting thread
    explicit OpenRun(std::shared_ptr<Progress> progress) : progress_(std::move(progress)) {}

private:
    std::shared_ptr<Progress> progress_;
};

// Desktop helpers the share dialog uses. Failures come back as values with the reason.
namespace Desktop {
// The XDG pictures folder: XDG_PICTURES_DIR from `user-dirs.dirs` in $XDG_CONFIG_HOME (or
// ~/.config), "$HOME/..." expanded; ~/Pictures when unset.
std::string picturesFolder();
// The same from the text of a `user-dirs.dirs` file and a home folder, for tests.
std::string picturesFolderFrom(const std::string& userDirs, const std::string& home);
// Copies `from` as a new file at `to`, or at `to` with a counter ("name (2).png") when that
// name is taken (Files::writeNew): nothing is ever replaced. Returns the path written, or ""
// with `error` set.
std::string saveCopy(const std::string& from, const std::string& to, std::string& error);
// Puts `text` on the clipboard through SDL (video must be running); false with `error` set.
bool setClipboardText(const std::string& text, std::string& error);
// Replaces the clipboard for tests: `writer` returns "" or why it failed. Empty restores SDL's.
void setClipboard(std::function<std::string(const std::string& text)> writer);
// `path` made absolute as a file URL, every byte but letters, digits, "-._~" and "/" written
// as %XX: "/a b/ü.png" -> "file:///a%20b/%C3%BC.png".
std::string fileUrl(const std::string& path);
// Starts the opener on fileUrl(path), without a shell; the run is never null.
std::shared_ptr<OpenRun> openFile(const std::string& path);
// The opener's command (the URL is added as the last argument) and its grace, for tests. An
// empty command restores xdg-open and 3 seconds.
void setOpener(std::vector<std::string> command, double graceSeconds);
// `texture` as an 8-bit RGB PNG (alpha dropped, top row first) written atomically
// (Files::writeAtomically); false with `error` set when it cannot be written.
bool writeRgbPng(const Texture2D& texture, const std::string& path, std::string& error);
}  // namespace Desktop

}  // namespace orbiclast
