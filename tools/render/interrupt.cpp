/*
 * The signal handlers only store into a sig_atomic_t flag, which Interrupted reads;
 * InstallInterruptHandlers must run before the flag can ever be raised.
 */
#include "render/interrupt.h"

#include <csignal>

namespace render {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

void InstallInterruptHandlers() {
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
    std::signal(SIGPIPE, SIG_IGN);
}

bool Interrupted() { return g_interrupted != 0; }

}  // namespace render
