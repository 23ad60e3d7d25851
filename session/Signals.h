#pragma once

namespace session {

// SIGINT, SIGTERM and SIGHUP end the runs after the one under way, which are
// then summed up; a second one of any of them ends the program at once. A
// signal the parent set to be ignored stays ignored. SIGPIPE and SIGXFSZ are
// ignored, so that a reader that left and a file grown past its limit are
// noticed as failed writes, with their cause. On Windows the console's
// Ctrl+C and Ctrl+Break stand for SIGINT, its closing for SIGTERM.
void InstallStopSignals();

// The signal that asked the runs to stop, or 0.
int StopSignal();

}  // namespace session
