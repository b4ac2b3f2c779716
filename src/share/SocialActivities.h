#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/Ref.h"
#include "platform/ShareSheet.h"

namespace orbiclast {

// Screenshot sharing. `shareSocial` (the Share button) shows `nameImage` for the frame being
// drawn; at that frame's end the drawn screen is written as an RGB PNG "shared img.png" into
// the cache folder (replacing the last one), its path is logged, the share sheet is opened
// with the file, the subject and the text, the name image is hidden and "Social Share" is
// sent. Each answer of the sheet sends "Share Result_with_params" (result, target).
//
// A capture that cannot be taken (no screen to read) or written is logged as an error; the
// sheet then only shows why, and the answer is always "not shared".
class SocialActivities : public Component {
public:
    static constexpr const char* kFileName = "shared img.png";
    static constexpr const char* kSubject = "Orbiclast 2";
    static constexpr const char* kText = "This is planet I destroyed with Orbiclast 2.";

    Ref<GameObject> nameImage;  // set in the scene; hidden in play

    void shareSocial();

    // What the last share did, for the state dump.
    struct Status {
        std::string lastCapture;  // path of the last written capture, "" before
        std::string lastError;    // why the last capture failed, "" when it did not
        std::string lastResult;   // "Shared", "NotShared", "Unknown"; "" before an answer
        std::string lastTarget;
        int presses = 0;
        int answers = 0;
    };
    static const Status& status();
    static void resetStatus();
    static std::string capturePath();  // absolute

private:
    void capture();
    static void trackShareSuccess(ShareResult result, const std::string& shareTarget);
};

}  // namespace orbiclast
