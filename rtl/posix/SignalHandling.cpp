/*
 * Installs signal handlers without overriding an inherited ignore, and turns off the file size
 * limit signal.
 */
#include "SignalHandling.h"

#include <signal.h>

namespace rtl {

bool CatchUnlessIgnored(int signal, void (*handler)(int), int flags) {
  struct sigaction current {};
  // A null new action only queries, so an ignored signal is never disturbed, even briefly.
  if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return false;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  return ::sigaction(signal, &action, nullptr) == 0;
}

void IgnoreFileSizeLimitSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace rtl
