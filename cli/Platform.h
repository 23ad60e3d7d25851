#pragma once

#include <cstdio>
#include <string_view>

#include "Options.h"
#include "Words.h"

// What the command line asks of the operating system beyond standard C++:
// one file of these for each system.
namespace cli {

// True when standard output was closed as the program started (before the
// run-time library opened it on /dev/null).
bool StandardOutputClosed() noexcept;

// For a standard output that was closed when the program started and has
// since been reopened on /dev/null: makes every write to it fail with "Bad
// file descriptor", so that output with nowhere to go is an error.
void KeepOutputClosed() noexcept;

// A reader of the output that went away makes a write fail (EPIPE) instead
// of ending the program, so that the program can end as it chooses.
void IgnoreBrokenPipe() noexcept;

// Whether a path names a FIFO or a character device, which take a picture
// as a stream whatever their name.
bool IsStream(const char* path) noexcept;

// Writes Text to Stream (stdout or stderr) whole and flushes it; false when
// it could not, errno saying why. A Windows console is given the text as
// UTF-16, which it shows whatever its code page.
bool WriteStream(std::FILE* stream, std::string_view text) noexcept;

// The user's locale's separators, which the figures are written with in
// text, the same the window groups its own with.
report::Numbers UserNumbers();

// compare and plot, where the system has them: on Linux from their module,
// loaded the first time; elsewhere a line saying they are not there.
int RunCompare(const CompareOptions& options);
int RunPlot(const PlotOptions& options);

}  // namespace cli
