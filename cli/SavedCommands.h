#pragma once

#include "Options.h"

// The commands over saved outputs: `compare` and `plot`.
namespace cli {

// Each command; returns the exit status.
int CompareMain(const CompareOptions& options);
int PlotMain(const PlotOptions& options);

}  // namespace cli
