#pragma once

#include "Console.h"
#include "Options.h"

namespace cli {

// Does what Request asks without a window: prints the help or the version,
// reports a usage error, or runs the actions; returns the exit status.
// Creates the QCoreApplication it needs from Argc and Argv.
int Main(const Request& request, int argc, char** argv);

}  // namespace cli
