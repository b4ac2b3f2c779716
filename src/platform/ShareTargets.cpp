#include "platform/ShareTargets.h"

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/ClipRecorder.h"
#include "platform/Files.h"
#include "platform/Log.h"

namespace orbiclast {
namespace {

std::shared_ptr<ShareTargets>& slot() {
    static std::shared_ptr<ShareTargets> targets = std::make_shared<DesktopShareTargets>();
    return targets;
}

class FinishedJob final : public ShareJob {
public:
    explicit FinishedJob(ShareOutcome outcome) : outcome_(std::move(outcome)) {}
    std::optional<ShareOutcome> poll() override { return outcome_; }
    ShareOutcome settle() override { return outcome_; }

private:
    ShareOutcome outcome_;
};

ShareOutcome failed(const std::string& notice, const std::string& error) {
    return {false, "", notice + error, "", error};
}

std::string folderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

class OpenJob final : public ShareJob {
public:
    explicit OpenJob(std::string path) : path_(std::move(path)), run_(Desktop::openFile(path_)) {}

    std::optional<ShareOutcome> poll() override {
        if (run_->state() == OpenRun::State::Running) return std::nullopt;
        return settle();
    }
    ShareOutcome settle() override {
        // Still running when a new request comes: it started and has not failed.
        if (run_->state() != OpenRun::State::Failed) {
            Log::info("Opened " + path_);
            return {true, "open", "", "", ""};
        }
        Log::warning("Could not open " + path_ + ": " + run_->reason());
        return failed("Not opened: ", run_->reason());
    }
    std::string progress() const override { return "Opening"; }

private:
    std::string path_;
    std::shared_ptr<OpenRun> run_;
};

// The clip written from the recorder's ring, which stays paused until the thread ends.
class ClipJob final : public ShareJob {
public:
    explicit ClipJob(std::string path) : path_(std::move(path)) {
        ClipRecorder::setPaused(true);
        thread_ = std::thread([this] {
            std::string bytes;
            if (encodeWebpClip(ClipRecorder::ring(), DesktopShareTargets::kClipQuality, &progress_,
                               bytes, error_)) {
                std::string why;
                path_ = Files::writeNew(path_, bytes, &why);
                if (path_.empty()) error_ = "The clip could not be written: " + why;
            }
            done_ = true;
        });
    }
    ~ClipJob() override {
        if (thread_.joinable()) thread_.join();
        ClipRecorder::setPaused(false);
    }

    std::optional<ShareOutcome> poll() override {
        if (!done_) return std::nullopt;
        return settle();
    }
    ShareOutcome settle() override {
        if (thread_.joinable()) thread_.join();
        if (!error_.empty()) {
            Log::error("The clip was not saved: " + error_);
            return failed("Clip not saved: ", error_);
        }
        Log::info("Saved a clip to " + path_);
        return {true, "clip", "Clip saved in " + folderOf(path_), path_, ""};
    }
    std::string progress() const override {
        return "Saving clip " + std::to_string(static_cast<int>(fraction() * 100)) + "%";
    }
    float fraction() const override {
        const int total = progress_.framesTotal;
        return total > 0 ? static_cast<float>(progress_.framesDone) / total : 0.0f;
    }

private:
    std::string path_;
    std::string error_;
    ClipProgress progress_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<ShareJob> ShareJob::finished(ShareOutcome outcome) {
    return std::make_unique<FinishedJob>(std::move(outcome));
}

ShareTargets& ShareTargets::current() {
    return *slot();
}

void ShareTargets::set(std::shared_ptr<ShareTargets> targets) {
    slot() = targets ? std::move(targets) : std::make_shared<DesktopShareTargets>();
}

std::string DesktopShareTargets::label(Action action) const {
    switch (action) {
        case Action::Clip:
            return "Save clip";
        case Action::Save:
            return "Save to Pictures";
        case Action::Copy:
            return "Copy path";
        case Action::Open:
            return "Open";
    }
    return "";
}

std::unique_ptr<ShareJob> DesktopShareTargets::start(Action action, const ShareRequest& request,
                                                     const std::string& name) {
    const std::string inPictures =
        (std::filesystem::path(Desktop::picturesFolder()) / name).string();
    switch (action) {
        case Action::Clip:
            return std::make_unique<ClipJob>(inPictures);
        case Action::Save: {
            std::string error;
            const std::string written = Desktop::saveCopy(request.filePath, inPictures, error);
            if (written.empty()) {
                Log::error("The picture was not saved: " + error);
                return ShareJob::finished(failed("Not saved: ", error));
            }
            Log::info("Saved a copy to " + written);
            return ShareJob::finished({true, "save", "Saved in " + folderOf(written), written, ""});
        }
        case Action::Copy: {
            std::string error;
            if (!Desktop::setClipboardText(request.filePath, error)) {
                Log::warning("The path was not copied: " + error);
                return ShareJob::finished(failed("Not copied: ", error));
            }
            return ShareJob::finished({true, "copy", "", "", ""});
        }
        case Action::Open:
            return std::make_unique<OpenJob>(request.filePath);
    }
    return ShareJob::finished(failed("Not shared: ", "no such action"));
}

}  // namespace orbiclast
