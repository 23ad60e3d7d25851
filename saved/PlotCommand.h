#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Compare.h"
#include "Names.h"
#include "PlotData.h"

// `tailbench plot RUNS.json... -o FILE`: the runs as a picture.
namespace saved {

// Whether Output is one of the inputs: the same regular file by device and
// inode. A path that cannot be looked at leaves it unknown, and the picture
// is then not drawn.
struct OutputCheck {
  enum class Kind { Apart, SameFile, Unknown };
  Kind kind = Kind::Apart;
  std::string path;     // SameFile: the input; Unknown: the path that could not be looked at
  int error = 0;        // Unknown: the system's error number
  bool output = false;  // Unknown: the path is the output's
};
OutputCheck InputAtOutput(const std::vector<std::string>& inputs, const std::string& output);

// The boxes and the caption for Outputs: one box per input file, action and
// kind, in the order they appear; with two outputs, their comparison too.
// Moves the runs out of Outputs.
// Labels name the first outputs (SetNames).
plot::PlotInput PlotInputOf(std::vector<SavedGroups>& outputs,
                            const std::vector<std::string>& labels = {});

// True when an output has no read run that ended well, measured or warm-up.
bool NothingToDraw(const SavedGroups& output);

}  // namespace saved
