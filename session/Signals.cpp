/*
 * Turns the first stop signal into a number read through StopSignal; the handler just stores it
 * and restores default actions.
 */
#include "Signals.h"

#include <signal.h>

#include <cstddef>
#include <iterator>

#include "posix/SignalHandling.h"

namespace session {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t handled[std::size(kStopSignals)] = {};

extern "C" void OnStop(int signal) {
  if (stopSignal == 0) stopSignal = signal;
  // The next one takes its default course at once.
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    // Skips signals not caught at install, since SIG_DFL would let an ignored one kill the
    // program.
    if (handled[i]) ::signal(kStopSignals[i], SIG_DFL);
  }
}

}  // namespace

void InstallStopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    // SA_RESTART resumes an interrupted read instead of failing it with EINTR.
    handled[i] = rtl::CatchUnlessIgnored(kStopSignals[i], OnStop, SA_RESTART);
  }
  ::signal(SIGPIPE, SIG_IGN);
  rtl::IgnoreFileSizeLimitSignal();
}

int StopSignal() { return stopSignal; }

}  // namespace session
