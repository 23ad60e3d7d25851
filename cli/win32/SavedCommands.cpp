#include "SavedCommands.h"

#include "Console.h"
#include "Platform.h"

namespace cli {

// The commands over saved outputs run on Linux, where their drawing comes
// from Qt; the JSON saved here is read there as it is.
int CompareMain(const CompareOptions&) {
  return UsageError("compare", "runs on Linux only: compare the JSON saved here there.", false);
}

int PlotMain(const PlotOptions&) {
  return UsageError("plot", "runs on Linux only: draw the JSON saved here there.", false);
}

int RunCompare(const CompareOptions& options) { return CompareMain(options); }
int RunPlot(const PlotOptions& options) { return PlotMain(options); }

}  // namespace cli
