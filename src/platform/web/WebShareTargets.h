#pragma once

#include "platform/ShareTargets.h"

namespace orbiclast {

// The browser's share targets. "Share picture" hands the picture to the browser's share sheet
// where it takes files (phones), else downloads it (target "share" or "download"); "Copy
// picture" puts the picture on the clipboard where the browser allows it (target "copy");
// "Save clip" records the page's canvas for `clipSeconds` with the browser's media recorder
// (WebM), hiding the dialog meanwhile, and shares or downloads the video (target "clip"). There
// is no opener in a page. The browser's answers arrive later; the jobs are polled each frame.
class WebShareTargets final : public ShareTargets {
public:
    explicit WebShareTargets(double clipSeconds) : clipSeconds_(clipSeconds) {}
    std::string label(Action action) const override;
    std::unique_ptr<ShareJob> start(Action action, const ShareRequest& request,
                                    const std::string& name) override;

private:
    double clipSeconds_;
};

}  // namespace orbiclast
