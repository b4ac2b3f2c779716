// Linked into every executable of the sanitizer build only. LeakSanitizer checks at exit and
// can name the library behind a leak only while that library is mapped: the GL driver, which
// is unloaded when a window closes, would leave "<unknown module>" stacks that no suppression
// matches. A no-op dlclose keeps every library loaded until the process ends.
#include <dlfcn.h>

extern "C" int dlclose(void* /*handle*/) noexcept {
    return 0;
}
