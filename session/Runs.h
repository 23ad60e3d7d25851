#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Actions.h"
#include "Failure.h"
#include "Probe.h"
#include "TailRead.h"
#include "TextUtil.h"

namespace session {

// A run's failure is the value the run-time library's failures become.
using rtl::Failure;
using rtl::Reason;

// The sizes a run works with: the tail a read seeks, the file and the line
// a make writes. The defaults are the window's.
struct Sizes {
  std::int64_t tail = tailread::kTailSize;
  std::int64_t file = textutil::kDefaultFileSize;
  std::int64_t line = textutil::kLineSize;
};

// One run of an action, with the figures the window would show for it and
// the finer ones beside them.
struct Run {
  Action action = Action::Stream;
  int run = 1;                   // counted from 1
  int runs = 1;                  // of this action; 0 when the runs go on until a time is spent
  int round = 0;                 // of the interleaved rounds; 0 for a run outside them (make)
  bool warmup = false;           // a warm-up run, counted in no figure
  std::string timeText = "---";  // as the time label shows it
  std::optional<std::string> heapText;
  std::optional<std::int64_t> elapsedNs;
  std::optional<std::int32_t> heapGrowth;  // bytes
  bool cold = false;
  std::string dataFile;
  std::optional<std::int64_t> fileSize;    // as the run found it
  std::optional<std::int64_t> bytesRead;   // what a read got of the tail it sought
  std::optional<std::int64_t> lines;       // in the list it filled
  std::optional<std::int64_t> tailSize;    // the tail a read sought
  std::optional<std::int64_t> lineLength;  // the lines a make wrote
  std::optional<Failure> failure;          // none when the run went well

  bool Ok() const noexcept { return !failure; }
};

// Runs Action once on the data file at Path through the code the window
// calls, measured by the same probe; Separator groups the figures' digits.
// A read seeks Sizes' tail; a make writes its file of its lines, and its
// failures are marked for the window's error report.
Run Measure(Action action, const std::string& path, const std::string& separator,
            const Sizes& sizes = {});

// A run from a probe that measured it and the outcome of its work. A read
// whose file changed under it (fewer bytes than the tail it sought, or
// another size at the end than at the start) is a failed run, though its
// figures stand as the window shows them. TailSize: the tail a read sought.
Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              tailread::Outcome outcome, const std::string& path,
              std::int64_t tailSize = tailread::kTailSize);

}  // namespace session
