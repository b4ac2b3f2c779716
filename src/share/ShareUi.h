#pragma once

#include <ctime>
#include <glm/vec2.hpp>
#include <memory>
#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/ShareSheet.h"
#include "platform/ShareTargets.h"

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

// The in-game share sheet: the picture's thumbnail, a button for each action the process's
// ShareTargets offer (on the desktop "Save clip", "Save to Pictures", "Copy path" and "Open"),
// and "Cancel". A saved copy is named "Orbiclast <date and time>.png", a clip the same with
// ".webp" (the targets may write another format). A request with an error shows only the error
// and Cancel. Every choice closes the dialog and answers: shared with the action's target when
// it worked, otherwise not shared. The action's notice (where a file went, why it failed) is
// shown on the notice, and a failure's reason kept in lastFailure. While an action runs the
// dialog shows its progress and ignores other presses; an action that records the screen hides
// the dialog and lets presses through to the game until it ends. A second request while one is
// open answers the first as not shared, after settling the action under way.
class ShareDialog : public Component {
public:
    static constexpr const char* kCancelButton = "Cancel";
    using Action = ShareTargets::Action;

    Ref<Image> thumbnail;
    Ref<Text> message;
    Ref<GameObject> actions;  // the action buttons, hidden on an error
    Ref<GameObject> box;      // the dialog's panel, hidden while the screen is recorded
    Ref<Text> progress;       // the action under way, empty otherwise
    Ref<ShareNotice> notice;  // where a saved file went, why an action failed

    ~ShareDialog() override;
    void update() override;

    void show(const ShareRequest& request, ShareSheet::Answer answer);
    bool isOpen() const { return static_cast<bool>(answer_); }
    const std::string& lastSavedCopy() const { return lastSavedCopy_; }
    // Why the last chosen action failed; "" after one that worked, a cancel, and before any.
    const std::string& lastFailure() const { return lastFailure_; }

    // Starts an action of the targets; the dialog answers once it has ended.
    void run(Action action);
    void cancel();

    // The clip's state, for the state dump.
    bool clipEncoding() const { return job_ && jobAction_ == Action::Clip; }
    float clipProgress() const;  // 0..1 while encoding
    const std::string& lastClip() const { return lastClip_; }
    const std::string& lastClipError() const { return lastClipError_; }

    // The copy's name for a local time: "Orbiclast 2026-12-24 03-58-07.png".
    static std::string copyName(const std::tm& local);
    // The clip's name for a local time: "Orbiclast 2026-12-24 03-58-07.webp".
    static std::string clipName(const std::tm& local);

private:
    // Closes and answers; `failure` says why a chosen action did not work.
    void finish(bool worked, const std::string& target, const std::string& failure = "");
    void finishJob(const ShareOutcome& outcome);
    void showLook(bool shown);

    ShareRequest request_;
    ShareSheet::Answer answer_;
    std::string lastSavedCopy_;
    std::string lastFailure_;
    std::unique_ptr<ShareJob> job_;
    Action jobAction_ = Action::Save;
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
