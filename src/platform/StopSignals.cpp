#include "platform/StopSignals.h"

#include <csignal>

namespace orbiclast {
namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onStopSignal(int signal) {
    gSignal = signal;
}

}  // namespace

void StopSignals::install() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool StopSignals::requested() {
    return gSignal != 0;
}

int StopSignals::signalNumber() {
    return gSignal;
}

}  // namespace orbiclast
