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

// Desktop helpers the share dialog uses. Each returns false (logged) when it cannot.
namespace Desktop {
// The XDG pictures folder: XDG_PICTURES_DIR from `user-dirs.dirs` in $XDG_CONFIG_HOME (or
// ~/.config), "$HOME/..." expanded; ~/Pictures when unset.
std::string picturesFolder();
// The same from the text of a `user-dirs.dirs` file and a home folder, for tests.
std::string picturesFolderFrom(const std::string& userDirs, const std::string& home);
bool copyFile(const std::string& from, const std::string& to);
bool setClipboardText(const std::string& text);
// Opens the file in the desktop's viewer (SDL's URL opener, no shell).
bool openFile(const std::string& path);
// `texture` as an 8-bit RGB PNG (alpha dropped, top row first) written through a temporary
// file and a rename; false with `error` set when it cannot be written.
bool writeRgbPng(const Texture2D& texture, const std::string& path, std::string& error);
}  // namespace Desktop

}  // namespace orbiclast
