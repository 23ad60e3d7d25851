#pragma once

#include <string>

#include "Options.h"

// The commands over saved outputs: `compare` and `plot`. They live in the
// module tailbench-saved.so with the reader of saved outputs, which links
// simdjson, a shared library: the executable loads it only for them, so a
// measuring run neither maps simdjson nor binds its symbols.
namespace cli {

// Each command; returns the exit status. CompareMain is the same on Windows,
// where no module stands between it and the executable.
int CompareMain(const CompareOptions& options);
int PlotMain(const PlotOptions& options);

// A line on stderr after "tailbench COMMAND: ".
void Note(const char* command, const std::string& text);

}  // namespace cli

// The module's entries, which the executable finds by name.
extern "C" int TailbenchCompareMain(const cli::CompareOptions& options);
extern "C" int TailbenchPlotMain(const cli::PlotOptions& options);
