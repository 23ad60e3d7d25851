#pragma once

#include "Options.h"

namespace cli {

// Does what Request asks without a window: prints the help or the version,
// reports a usage error, runs the actions, or compare or plot; returns the
// exit status.
int Main(const Request& request);

}  // namespace cli
