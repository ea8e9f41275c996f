/*
 * SIGINT and SIGTERM only set a flag, which Interrupted() polls. SIGPIPE is ignored, so writing to
 * a closed pipe fails with EPIPE instead of ending the process.
 */
#include "headless/interrupt.h"

#include <signal.h>

#include <csignal>

namespace headless {
namespace {

// A volatile sig_atomic_t, since the handler writes it while the main code reads it.
volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking call returns EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

bool Interrupted() { return g_interrupted != 0; }

}  // namespace headless
