#include "platform/Assert.h"

#include "platform/Log.h"

namespace orbiclast {
namespace {
AssertHandler& handler() {
    static AssertHandler h;
    return h;
}
}  // namespace

void setAssertHandler(AssertHandler h) {
    handler() = std::move(h);
}

void assertFailed(const char* file, int line, const std::string& message) {
    std::string where = std::string(file) + ":" + std::to_string(line);
    if (handler()) handler()(file, line, message);
    Log::error("assertion failed at " + where + ": " + message);
    throw AssertionFailure(message);
}

}  // namespace orbiclast
