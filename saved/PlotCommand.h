#pragma once

#include <vector>

#include "PlotData.h"
#include "SavedRuns.h"

// `tailbench plot RUNS.json... -o FILE`: the runs as a picture.
namespace saved {

// The boxes and the caption for Outputs: one box per input file, action and
// kind, in the order they appear; with two outputs, their comparison too.
plot::PlotInput PlotInputOf(const std::vector<SavedOutput>& outputs);

}  // namespace saved
