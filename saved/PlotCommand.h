#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Compare.h"
#include "PlotData.h"

// `tailbench plot RUNS.json... -o FILE`: the runs as a picture.
namespace saved {

// What the picture calls each input: the shortest ends of their paths that
// tell them apart ("before/runs.json" and "after/runs.json", "a.json" alone),
// "standard input" for "-".
std::vector<std::string> DistinctNames(const std::vector<std::string>& paths);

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
plot::PlotInput PlotInputOf(std::vector<SavedGroups>& outputs);

// True when an output has no read run that ended well, measured or warm-up.
bool NothingToDraw(const SavedGroups& output);

}  // namespace saved
