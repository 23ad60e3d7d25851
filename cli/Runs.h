#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Options.h"
#include "Probe.h"

namespace cli {

// One run of an action, with the figures the window would show for it and
// the finer ones beside them.
struct Run {
  Action action = Action::Stream;
  int run = 1;                   // counted from 1
  int runs = 1;                  // of this action; 0 when the runs go on until a time is spent
  int round = 0;                 // of the interleaved rounds; 0 for a run outside them (make)
  bool warmup = false;           // a warm-up run, counted in no figure
  bool ok = false;               // false for a run that raised, even one whose figures were taken
  std::string timeText = "---";  // as the time label shows it
  std::optional<std::string> heapText;
  std::optional<std::int64_t> elapsedUs;
  std::optional<std::int32_t> heapGrowth;  // bytes
  bool cold = false;
  std::string dataFile;
  std::optional<std::int64_t> fileSize;  // as the run found it
  std::string error;                     // the cause of a failure, as the report would show it
};

// Runs Action once on the data file at Path through the code the window
// calls, measured by the same probe; Separator groups the figures' digits.
// Failure, when given, receives what the work raised, if anything.
Run Measure(Action action, const std::string& path, const std::string& separator,
            std::exception_ptr* failure = nullptr);

// A run from a probe that measured it; Failure is what the work raised, if anything.
Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              const std::exception_ptr& failure, const std::string& path);

}  // namespace cli
