#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Cells.h"
#include "Runs.h"
#include "Sweep.h"
#include "Tally.h"
#include "Words.h"

// The output formats of the runs, a line at a time so that a reader sees
// each run as it ends. Text groups the digits of figures as the window does;
// JSON gives an object a line; CSV is one table whose first column, "kind",
// tells run, summary and comparison rows apart. A format is one file of its
// own and a row of the table in Formats.cpp.
namespace report {

enum class Format { Text, Json, Csv };

class LineFormat {
 public:
  virtual ~LineFormat() = default;
  // What comes before the first line (CSV's header).
  virtual std::string Header() const { return {}; }
  // What the runs are made on, after the header and before every run.
  virtual std::string Context(const RunContext& context) const = 0;
  // RunDigits: the digits the run counters of text take at the least, so
  // that the lines of all actions line up.
  virtual void AppendRun(std::string& out, const session::Run& run, int runDigits) const = 0;
  virtual std::string Summary(const session::TallySummary& summary) const = 0;
  virtual std::string Comparison(const session::TallyComparison& comparison) const = 0;
  // Text's line before the lines of a tail size other than the last shown
  // (at first, the default one).
  virtual std::string TailHeading(std::int64_t) const { return {}; }
  // A sweep's models, crossovers and partings, after its last size.
  virtual std::string Sweep(const session::SweepResult& sweep) const = 0;
  // What comes after the summaries and comparisons.
  virtual std::string Notes(const std::vector<session::TallySummary>&) const { return {}; }

  // compare's output: what comes before its first line (given that line's
  // fields), then a line for each comparison of two saved outputs: its
  // fields, BASE as a and NEW as b, and Text, what the text format says.
  virtual std::string CompareHeader(const std::vector<Field>&) const { return {}; }
  virtual std::string Compared(const std::vector<Field>& fields, std::string_view text) const = 0;
};

struct FormatInfo {
  Format format;
  std::string_view name;         // on the command line
  std::string_view help;         // of a measuring run's output
  std::string_view compareHelp;  // of compare's
  std::unique_ptr<LineFormat> (*make)(const Numbers& numbers);
};

std::span<const FormatInfo> Formats();

// A model line for an action with too few sizes for a model: its figures
// and sizes null, as a crossover's are, and Text saying why.
std::vector<Cell> NoModelCells(session::Action action,
                               const std::optional<session::WholeFile>& whole, std::string text);
std::optional<Format> FormatNamed(std::string_view name);
std::unique_ptr<LineFormat> MakeFormat(Format format, const Numbers& numbers);

// Each format's maker, in its own file.
std::unique_ptr<LineFormat> MakeText(const Numbers& numbers);
std::unique_ptr<LineFormat> MakeJson(const Numbers& numbers);
std::unique_ptr<LineFormat> MakeCsv(const Numbers& numbers);

}  // namespace report
