#pragma once

#include "Options.h"

namespace cli {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;
inline constexpr int kExitBrokenPipe = 141;  // what a shell shows for a reader that left

// Does what Request asks without a window: prints the help or the version,
// reports a usage error, or runs the actions; returns the exit status.
// Creates the QCoreApplication it needs from Argc and Argv.
int Main(const Request& request, int argc, char** argv);

// For a standard output that was closed when the program started and has
// since been reopened on /dev/null: makes every write to it fail with "Bad
// file descriptor", so that output with nowhere to go is an error.
void KeepOutputClosed() noexcept;

}  // namespace cli
