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
  std::size_t failedRuns = 0;      // runs that ended in an error: counted, never drawn
};

struct PlotInput {
  std::vector<Group> groups;
  std::vector<std::string> caption;  // lines under the axis
};

// Why a picture was not written.
enum class WriteReason {
  Drawing,          // the picture's bytes could not be made
  Folder,           // the target's folder cannot be opened
  LinkNotFollowed,  // a link this user may not follow, in a sticky world-writable folder
  NotAFile,         // a folder, socket or block device
  Open,             // the target or its temporary file cannot be opened
  Write,            // writing, flushing or closing failed
  Replace,          // the finished temporary file cannot be renamed over the target
};

struct WriteFailure {
  WriteReason reason = WriteReason::Write;
  int errorNumber = 0;  // the system's errno, 0 when the failure is none of the system's
  std::string message;  // the whole line, the system's words included
};

// The path that names standard output.
inline constexpr const char* kStandardOutput = "-";

// The module's entry: draws Input into the file at Path (SVG or PNG by its
// extension; "-" is standard output, as SVG); on failure returns false with
// the reason in Failure and leaves no file behind.
using WritePlotFunction = bool (*)(const PlotInput& input, const std::string& path,
                                   WriteFailure& failure);
inline constexpr const char* kWritePlotSymbol = "TailbenchWritePlot";

}  // namespace plot
