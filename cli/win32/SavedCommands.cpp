#include "SavedCommands.h"

#include "Console.h"

namespace cli {

// The commands over saved outputs run on Linux, where their drawing comes
// from Qt; the JSON saved here is read there as it is.
int CompareMain(const CompareOptions&) {
  return UsageError("compare", "runs on Linux only: compare the JSON saved here there.", false);
}

int PlotMain(const PlotOptions&) {
  return UsageError("plot", "runs on Linux only: draw the JSON saved here there.", false);
}

}  // namespace cli
