#pragma once

#include <cstddef>
#include <optional>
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
  std::vector<double> measuredUs;   // the ok measured runs, in their order
  std::vector<double> warmupUs;     // warm-up runs: dots only, outside the box
  std::size_t failedRuns = 0;       // runs that ended in an error: counted, never drawn
  std::optional<double> tailBytes;  // shown where the inputs read more than one tail
};

// A sweep over tail sizes: how one method's time per read grows with the
// tail, in one input file.
struct SizePoint {
  double tailBytes = 0;
  double q1Us = 0, medianUs = 0, q3Us = 0;  // of the ok measured runs
};

// A fitted cost: FixedUs + PerMibUs × the tail in MiB, over the sizes fitted.
struct CostLine {
  double fixedUs = 0, perMibUs = 0;
  double leastBytes = 0, mostBytes = 0;
};

struct Series {
  std::string action, file;
  bool cold = false;
  std::vector<SizePoint> points;  // smallest tail first
  std::optional<CostLine> model;
};

// B's time over A's at one size, with its interval where there is one.
struct RatioPoint {
  double tailBytes = 0, ratio = 1;
  std::optional<double> low, high;
};

// Where the fitted lines of A and B cross, inside the sizes swept; without
// an interval the crossing is no firm one (the difference's slope may be 0).
struct Crossover {
  double atBytes = 0;
  std::optional<double> lowBytes, highBytes;
};

struct RatioSeries {
  std::string a, b, file;
  std::vector<RatioPoint> points;  // smallest tail first
  std::optional<Crossover> crossover;
};

// Tails longer than one input file's data file, which read it whole: drawn
// at their tails in a band past the file's size.
struct WholeFileRead {
  std::string file;
  double bytes = 0;           // the file's size
  std::vector<double> tails;  // those tails, smallest first
};

struct PlotInput {
  std::vector<Group> groups;
  std::vector<std::string> caption;  // lines under the axis
  // A sweep's input is drawn as cost against tail size instead of boxes.
  std::vector<Series> series;
  std::vector<RatioSeries> ratios;
  std::vector<WholeFileRead> wholeFiles;

  bool Sweep() const { return !series.empty(); }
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
