// Replay scripts come from files a person writes or edits: any text must give either a script
// whose events keep the documented ranges and order, or a "FILE:LINE: reason" error.

#include <cmath>
#include <string_view>

#include "FuzzSupport.h"
#include "app/ReplayScript.h"

using orbiclast::ReplayScript;

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orbiclast::fuzz::quietLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto result = ReplayScript::parse(text, "fuzz.txt");
    if (!result) {
        FUZZ_CHECK(result.error.rfind("fuzz.txt:", 0) == 0);
        return 0;
    }
    FUZZ_CHECK(result.error.empty());
    ReplayScript& script = *result.script;

    std::int64_t previous = 0;
    for (const auto& event : script.events()) {
        FUZZ_CHECK(event.frame >= previous && event.frame <= ReplayScript::kMaxFrame);
        previous = event.frame;
        FUZZ_CHECK(event.line >= 1);
        FUZZ_CHECK(std::isfinite(event.x) && std::isfinite(event.y) && std::isfinite(event.amount));
        FUZZ_CHECK(std::fabs(event.x) <= ReplayScript::kMaxCoordinate &&
                   std::fabs(event.y) <= ReplayScript::kMaxCoordinate);
        FUZZ_CHECK(std::fabs(event.amount) <= ReplayScript::kMaxScroll);
        FUZZ_CHECK(event.finger >= 0 && event.finger <= ReplayScript::kMaxFinger);
        if (event.action == ReplayScript::Action::Key)
            FUZZ_CHECK(event.key != orbiclast::Key::Unknown);
        if (event.action == ReplayScript::Action::Select ||
            event.action == ReplayScript::Action::Click) {
            FUZZ_CHECK(!event.text.empty() && event.text.find('#') == std::string::npos);
            FUZZ_CHECK(!isBlank(event.text.front()) && !isBlank(event.text.back()));
        }
    }

    // Feed it as the game does, one frame at a time at every frame that has events (and the
    // one after, so ended touches are dropped); the input model asserts its own invariants.
    size_t verbs = 0;
    for (const auto& event : script.events())
        verbs += event.action == ReplayScript::Action::Select ||
                 event.action == ReplayScript::Action::Click;
    size_t fed = 0;
    const auto accept = [&fed](const std::string&) {
        ++fed;
        return true;
    };
    const orbiclast::ReplayTargets targets{accept, accept};
    orbiclast::InputState input;
    for (int pass = 0; pass < 2; ++pass) {
        script.rewind();
        for (const auto& event : script.events()) {
            for (std::int64_t frame : {event.frame, event.frame + 1}) {
                input.beginFrame();
                FUZZ_CHECK(script.apply(frame, input, targets).empty());
                const auto position = input.mousePosition();
                FUZZ_CHECK(std::isfinite(position.x) && std::isfinite(position.y));
                FUZZ_CHECK(input.touchCount() >= 0);
            }
        }
        FUZZ_CHECK(script.finished());
        FUZZ_CHECK(fed == verbs * static_cast<size_t>(pass + 1));
        input.releaseAll();
    }
    return 0;
}
