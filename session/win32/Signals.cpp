#include "Signals.h"

#include <windows.h>

#include <csignal>

namespace session {
namespace {

volatile LONG stopSignal = 0;

// The console's own events stand in for the signals the command line
// answers on Linux, so that the status is the same: Ctrl+C and Ctrl+Break
// interrupt (SIGINT), closing the console, logging off and shutting down
// terminate (SIGTERM).
int SignalOf(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

// Called on a thread of its own. The first event asks the runs to stop; a
// second one goes on to the default handler, which ends the program at once.
// A console that closes ends the program once the handler returns, so that
// handler waits for the program to end on its own, which it does once the
// run under way is done and summed up (Windows gives it a few seconds).
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (::InterlockedCompareExchange(&stopSignal, SignalOf(event), 0) != 0) return FALSE;
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// A program started with Ctrl+C turned off (a new process group) keeps it
// off: Windows calls no handler for it then.
void InstallStopSignals() {
  // Once: Windows would call a handler added twice twice.
  static const bool installed = ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
  static_cast<void>(installed);
}

int StopSignal() { return static_cast<int>(stopSignal); }

}  // namespace session
