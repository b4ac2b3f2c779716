#include "share/SocialActivities.h"

#include <filesystem>

#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/ScreenCapture.h"
#include "platform/Services.h"
#include "platform/Texture.h"

namespace orbiclast {
namespace {

SocialActivities::Status& mutableStatus() {
    static SocialActivities::Status status;
    return status;
}

}  // namespace

const SocialActivities::Status& SocialActivities::status() {
    return mutableStatus();
}

void SocialActivities::resetStatus() {
    mutableStatus() = Status{};
}

std::string SocialActivities::capturePath() {
    // Absolute: the path is handed to other programs (clipboard, opener) that do not share our
    // working folder, as with a relative --data-dir.
    const std::filesystem::path path = std::filesystem::path(Paths::cacheDir()) / kFileName;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? path : absolute.lexically_normal()).string();
}

void SocialActivities::shareSocial() {
    ++mutableStatus().presses;
    if (GameObject* image = nameImage.get()) image->setActive(true);
    atEndOfFrame([this] { capture(); });
}

void SocialActivities::capture() {
    const std::string path = capturePath();
    std::string error;
    if (!ScreenCapture::hasReader()) {
        error = "There is no screen to take a picture of";
    } else {
        const std::shared_ptr<Texture2D> shot = ScreenCapture::captureScreenshotAsTexture();
        Desktop::writeRgbPng(*shot, path, error);
    }
    Status& status = mutableStatus();
    status.lastError = error;
    if (error.empty()) {
        status.lastCapture = path;
        Log::info(path);
    } else {
        Log::error("Share: " + error);
    }
    const bool failed = !error.empty();
    ShareSheet::current().open({path, kSubject, kText, error},
                               [failed](ShareResult result, const std::string& target) {
                                   trackShareSuccess(failed ? ShareResult::NotShared : result,
                                                     failed ? std::string() : target);
                               });
    if (GameObject* image = nameImage.get()) image->setActive(false);
    Services::analytics().customEvent("Social Share");
}

void SocialActivities::trackShareSuccess(ShareResult result, const std::string& shareTarget) {
    Log::info("shared");
    Status& status = mutableStatus();
    status.lastResult = shareResultName(result);
    status.lastTarget = shareTarget;
    ++status.answers;
    Services::analytics().customEvent(
        "Share Result_with_params", {{"result", shareResultName(result)}, {"target", shareTarget}});
}

}  // namespace orbiclast
