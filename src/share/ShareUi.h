#pragma once

#include <ctime>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ShareSheet.h"

namespace orbiclast {

class Canvas;
class GameObject;
class Image;
class Scene;
class Text;

// Shows one short line in the middle of the screen for kSeconds (real time), replacing any line
// still shown: where a file went, or why an action of the share dialog failed.
class ShareNotice : public Component {
public:
    static constexpr float kSeconds = 4.0f;
    Ref<Text> line;
    Ref<GameObject> box;  // shown with the line

    void show(const std::string& text, bool failure);
    void hide();
    const std::string& text() const { return text_; }  // "" once hidden
    void update() override;

private:
    std::string text_;
    float left_ = 0.0f;
};

// The in-game share sheet: the picture's thumbnail and "Save to Pictures" (a copy named with
// date and time in the pictures folder, with a counter when that name is taken: nothing there
// is ever replaced), "Copy path" (the absolute path), "Open" (the desktop's opener, see
// Desktop::openFile; the dialog shows "Opening" until it has worked or failed), "Cancel", and
// "Save clip": the last seconds of play as an animated WebP in the pictures folder, named the
// same way, written on a thread of its own while the dialog shows its progress. A request with
// an error shows only the error and Cancel. Every choice closes the dialog and answers: shared
// with its target when the action worked, otherwise not shared. A saved file is announced on
// the notice with its folder, a failed action with its reason (also kept in lastFailure). While
// a clip is written or the opener runs, other presses are ignored. A second request while one
// is open answers the first as not shared (after the clip being written, or with what the
// opener has done so far).
class ShareDialog : public Component {
public:
    static constexpr const char* kSaveButton = "Save to Pictures";
    static constexpr const char* kCopyButton = "Copy path";
    static constexpr const char* kOpenButton = "Open";
    static constexpr const char* kCancelButton = "Cancel";
    static constexpr const char* kClipButton = "Save clip";
    static constexpr float kClipQuality = 70.0f;

    Ref<Image> thumbnail;
    Ref<Text> message;
    Ref<GameObject> actions;  // the action buttons, hidden on an error
    Ref<Text> progress;       // the clip being written or the opener running, empty otherwise
    Ref<ShareNotice> notice;  // where a saved file went, why an action failed

    ~ShareDialog() override;
    void update() override;

    void show(const ShareRequest& request, ShareSheet::Answer answer);
    bool isOpen() const { return static_cast<bool>(answer_); }
    const std::string& lastSavedCopy() const { return lastSavedCopy_; }
    // Why the last chosen action failed; "" after one that worked, a cancel, and before any.
    const std::string& lastFailure() const { return lastFailure_; }

    void save();
    void copyPath();
    // Starts the opener; the dialog answers once it has worked or failed (target "open").
    void open();
    void cancel();
    // Starts writing the clip; the dialog answers once it is written (target "clip").
    void saveClip();

    // The clip's state, for the state dump.
    bool clipEncoding() const { return static_cast<bool>(clip_); }
    float clipProgress() const;  // 0..1 while encoding
    const std::string& lastClip() const { return lastClip_; }
    const std::string& lastClipError() const { return lastClipError_; }

    // The copy's name for a local time: "Orbiclast 2026-12-24 03-58-07.png".
    static std::string copyName(const std::tm& local);
    // The clip's name for a local time: "Orbiclast 2026-12-24 03-58-07.webp".
    static std::string clipName(const std::tm& local);

private:
    bool busy() const { return clip_ || opening_; }
    // Closes and answers; `failure` says why a chosen action did not work.
    void finish(bool worked, const char* target, const std::string& failure = "");
    void finishClip();
    void finishOpen();
    void announce(const std::string& text, bool failure);
    struct ClipJob;

    ShareRequest request_;
    ShareSheet::Answer answer_;
    std::string lastSavedCopy_;
    std::string lastFailure_;
    std::shared_ptr<OpenRun> opening_;
    std::unique_ptr<ClipJob> clip_;
    std::string lastClip_;
    std::string lastClipError_;
};

// The share sheet of the game scene: the dialog while it lives, "not shared" after.
class DialogShareSheet final : public ShareSheet {
public:
    explicit DialogShareSheet(ShareDialog* dialog) : dialog_(dialog) {}
    void open(const ShareRequest& request, Answer answer) override;

private:
    Ref<ShareDialog> dialog_;
};

// Keeps the share canvas's pixels per unit: its layout (made for 360 x 640) fitted to the
// screen, at least 1 and at most 3.
class ShareCanvasScale : public Component {
public:
    static constexpr glm::vec2 kLayoutSize{360.0f, 640.0f};
    Ref<Canvas> canvas;
    void update() override;
    static float factorFor(int width, int height);
};

// A canvas above the game's with the "Share" button, the name image shown in the capture, the
// SocialActivities component and the dialog; makes the dialog the process's share sheet.
void buildShareUi(Scene& scene);

}  // namespace orbiclast
