#include "SavedCommands.h"

#include "Console.h"
#include "Platform.h"

namespace cli {

// plot draws with Qt, which runs on Linux only; the JSON saved here is read
// there as it is.
int PlotMain(const PlotOptions&) {
  return UsageError("plot", "runs on Linux only: draw the JSON saved here there.", false);
}

// compare is linked in: nothing it uses is too heavy for a measuring run to
// carry on Windows, where no dynamic loader binds symbols at start.
int RunCompare(const CompareOptions& options) { return CompareMain(options); }
int RunPlot(const PlotOptions& options) { return PlotMain(options); }

}  // namespace cli
