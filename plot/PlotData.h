#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What a picture of saved runs shows, in plain C++ so that the command line
// can fill it without loading anything that draws.
namespace plot {

// One box: the runs of one action of one kind in one input file.
struct Group {
  std::string action;
  std::string file;
  bool cold = false;
  std::vector<double> measuredUs;  // the ok measured runs, in their order
  std::vector<double> warmupUs;    // warm-up runs: dots only, outside the box
  std::size_t failedRuns = 0;      // runs that did not end well: counted, not drawn
};

struct PlotInput {
  std::vector<Group> groups;
  std::vector<std::string> caption;  // lines under the axis
};

// The module's entry: draws Input into the file at Path (SVG or PNG by its
// extension) through a temporary file renamed into place; on failure returns
// false with the reason in Error and leaves no file behind.
using WritePlotFunction = bool (*)(const PlotInput& input, const std::string& path,
                                   std::string& error);
inline constexpr const char* kWritePlotSymbol = "TailbenchWritePlot";

}  // namespace plot
