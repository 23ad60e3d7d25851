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

// The input among Inputs that Output would overwrite (the same file by
// device and inode, or both "-"), if there is one.
std::optional<std::string> InputAtOutput(const std::vector<std::string>& inputs,
                                         const std::string& output);

// The boxes and the caption for Outputs: one box per input file, action and
// kind, in the order they appear; with two outputs, their comparison too.
// Moves the runs out of Outputs.
plot::PlotInput PlotInputOf(std::vector<SavedGroups>& outputs);

// True when an output has no read run that ended well, measured or warm-up.
bool NothingToDraw(const SavedGroups& output);

}  // namespace saved
