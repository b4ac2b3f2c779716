#pragma once

#include <functional>
#include <stdexcept>
#include <string>

namespace orbiclast {

// Thrown by the default assertion handler. The frame loop catches it like any other fault in a
// callback: the callback ends, the engine log records it, the game goes on.
class AssertionFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every engine assertion goes through one handler; tests install one that records a failure.
using AssertHandler = std::function<void(const char* file, int line, const std::string& message)>;
void setAssertHandler(AssertHandler handler);
[[noreturn]] void assertFailed(const char* file, int line, const std::string& message);

}  // namespace orbiclast

#define ORB_ASSERT(condition, message)                                              \
    do {                                                                            \
        if (!(condition)) ::orbiclast::assertFailed(__FILE__, __LINE__, (message)); \
    } while (0)
