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

// The in-game share sheet: the picture's thumbnail and "Save to Pictures" (a copy named with
// date and time in the pictures folder), "Copy path", "Open" (the desktop's image viewer),
// "Cancel", and "Save clip": the last seconds of play as an animated WebP in the pictures
// folder, written on a thread of its own while the dialog shows its progress. A request with an
// error shows only the error and Cancel. Every choice closes the dialog and answers: shared with
// its target when the action worked, otherwise not shared. A second request while one is open
// answers the first as not shared.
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
    Ref<Text> progress;       // the clip being written, empty otherwise

    ~ShareDialog() override;
    void update() override;

    void show(const ShareRequest& request, ShareSheet::Answer answer);
    bool isOpen() const { return static_cast<bool>(answer_); }
    const std::string& lastSavedCopy() const { return lastSavedCopy_; }

    void save();
    void copyPath();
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
    void finish(bool worked, const char* target);
    void finishClip();
    struct ClipJob;

    ShareRequest request_;
    ShareSheet::Answer answer_;
    std::string lastSavedCopy_;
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
