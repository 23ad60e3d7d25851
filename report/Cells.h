#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Context.h"
#include "Runs.h"
#include "Sweep.h"
#include "Tally.h"
#include "Words.h"

// The one table of what the machine-readable outputs say of a run, a summary
// and a comparison: each a list of cells, a column and its value. JSON and
// CSV read the same lists, so a field is named once.
namespace report {

// The columns of every kind of line, in the order CSV gives them; a line
// leaves empty what is not its own.
enum Column {
  kKind,
  kVersion,
  kAction,
  kRun,
  kRuns,
  kRound,
  kWarmup,
  kOk,
  kTimeText,
  kHeapText,
  kElapsedUs,
  kHeapGrowthBytes,
  kCold,
  kDataFile,
  kFileSize,
  kTailSize,
  kLineLength,
  kBytesRead,
  kLines,
  kError,
  kReason,
  kErrorNumber,
  kOkRuns,
  kWarmupRuns,
  kMinUs,
  kMedianUs,
  kMeanUs,
  kMaxUs,
  kStddevUs,
  kP90Us,
  kP99Us,
  kOutliersMild,
  kOutliersSevere,
  kFirstRunUs,
  kB,
  kMethod,
  kRatio,
  kCiLow,
  kCiHigh,
  kConfidence,
  kPValue,
  kVerdict,
  kHeapDifferenceBytes,
  kNeeded,
  kMinHeapBytes,
  kMaxHeapBytes,
  kFixedUs,
  kFixedCiLow,
  kFixedCiHigh,
  kPerMibUs,
  kPerMibCiLow,
  kPerMibCiHigh,
  kSizes,
  kLeastTailSize,
  kMostTailSize,
  kWholeFileBytes,
  kWholeFileTailSize,
  kCrossoverBytes,
  kCrossoverCiLow,
  kCrossoverCiHigh,
  kCrosses,
  kBelow,
  kAbove,
  kBelowTailSize,
  kBelowVerdict,
  kMibPerS,
  // What a run was made on, in its context line.
  kProgramVersion,
  kStarted,
  kHost,
  kSystem,
  kKernel,
  kArchitecture,
  kCpuModel,
  kCpus,
  kMemoryBytes,
  kPageSize,
  kFsType,
  kFsDevice,
  kOptions,
  kText,
  kCsvColumns,
  // Keys JSON alone has: the flag that marks a summary or a comparison, and
  // compare's two inputs with their runs and medians.
  kSummary = kCsvColumns,
  kComparison,
  kBase,
  kNew,
  kBaseRuns,
  kNewRuns,
  kBaseMedianUs,
  kNewMedianUs,
  // The flags of a sweep's lines.
  kModel,
  kCrossover,
  kParting,
  // The flag of the line that says what the runs were made on.
  kContext,
  // compare's: the names of BASE and NEW, and what differs between their contexts.
  kBaseLabel,
  kNewLabel,
  kContextDiffers,
  kColumns
};

// The kinds of line. CSV's first column names a line's kind; JSON marks each
// kind but a run with a key of the kind's name set true.
enum class LineKind { Run, Summary, Comparison, Model, Crossover, Parting, Context };
inline constexpr std::array<std::string_view, 7> kLineKindNames = {
    "run", "summary", "comparison", "model", "crossover", "parting", "context",
};
constexpr std::string_view KindName(LineKind kind) {
  return kLineKindNames[static_cast<std::size_t>(kind)];
}

// One a line, in the order of Column.
inline constexpr std::array<std::string_view, kColumns> kColumnNames = {
    "kind",
    "format_version",
    "action",
    "run",
    "runs",
    "round",
    "warmup",
    "ok",
    "time_text",
    "heap_text",
    "elapsed_us",
    "heap_growth_bytes",
    "cold",
    "data_file",
    "file_size",
    "tail_size",
    "line_length",
    "bytes_read",
    "lines",
    "error",
    "reason",
    "error_number",
    "ok_runs",
    "warmup_runs",
    "min_us",
    "median_us",
    "mean_us",
    "max_us",
    "stddev_us",
    "p90_us",
    "p99_us",
    "outliers_mild",
    "outliers_severe",
    "first_run_us",
    "b",
    "method",
    "ratio",
    "ci_low",
    "ci_high",
    "confidence",
    "p_value",
    "verdict",
    "heap_difference_bytes",
    "n_needed",
    "min_heap_bytes",
    "max_heap_bytes",
    "fixed_us",
    "fixed_ci_low",
    "fixed_ci_high",
    "per_mib_us",
    "per_mib_ci_low",
    "per_mib_ci_high",
    "sizes",
    "least_tail_size",
    "most_tail_size",
    "whole_file_bytes",
    "whole_file_tail_size",
    "crossover_bytes",
    "crossover_ci_low",
    "crossover_ci_high",
    "crosses",
    "below",
    "above",
    "below_tail_size",
    "below_verdict",
    "mib_per_s",
    "program_version",
    "started",
    "host",
    "system",
    "kernel",
    "architecture",
    "cpu_model",
    "cpus",
    "memory_bytes",
    "page_size",
    "fs_type",
    "fs_device",
    "options",
    "text",
    KindName(LineKind::Summary),
    KindName(LineKind::Comparison),
    "base",
    "new",
    "base_runs",
    "new_runs",
    "base_median_us",
    "new_median_us",
    KindName(LineKind::Model),
    KindName(LineKind::Crossover),
    KindName(LineKind::Parting),
    KindName(LineKind::Context),
    "base_label",
    "new_label",
    "context_differs",
};
static_assert(std::ranges::none_of(kColumnNames, &std::string_view::empty),
              "a name for every column");

// The name of a column in the CSV header and, mostly, as a JSON key.
constexpr std::string_view ColumnName(Column column) { return kColumnNames[column]; }

// The JSON key of a column in a comparison line, which names its two sides
// a and b and its count n.
constexpr std::string_view ComparisonKey(Column column) {
  if (column == kRuns) return "n";
  if (column == kAction) return "a";
  return ColumnName(column);
}

// Every machine-readable line says the version of its format (kVersion), so
// that a later reader can tell what it holds: 2 since runs carry
// nanoseconds. Lines without it are version 1, with whole microseconds.
inline constexpr int kFormatVersion = 2;

// Nanoseconds, written as microseconds with three decimals.
struct Nanoseconds {
  std::int64_t value;
};

// A value of several parts, made whole by its maker: an object or array as
// JSON writes it, and a text of its own for CSV.
struct Composite {
  std::string json, csv;
};

// A cell's value: nothing (null, or an empty CSV field), a truth, a whole
// number, a time, a number, text, or a composite.
using Value = std::variant<std::monostate, bool, std::int64_t, Nanoseconds, double,
                           std::string_view, std::string, Composite>;

struct Cell {
  Column column;
  Value value;
};

// A value under a key of its own, for lines whose keys are not all columns'
// names (compare's, which names the action beside its two sides).
struct Field {
  std::string_view key;
  Value value;
};

std::vector<Cell> RunCells(const session::Run& run);
std::vector<Cell> SummaryCells(const session::TallySummary& summary);
// The cells every comparison has, from its result: n, method, the ratio and
// its interval, the confidence, the p-value, the verdict, or why there is
// none and how many runs would give one.
std::vector<Cell> ResultCells(const stats::Comparison& result, std::string_view method,
                              double confidence);
// Text: the comparison in words, as the text format says it.
std::vector<Cell> ComparisonCells(const session::TallyComparison& comparison, std::string text);

// A sweep's lines: a method's cost model; two methods' crossover, with Text
// saying it in words; a size where their verdict changes. Models and
// crossovers say how many bytes the tails longer than the file read, and
// from which tail on they read it whole.
std::vector<Cell> ModelCells(const session::MethodModel& model,
                             const std::optional<session::WholeFile>& whole);
std::vector<Cell> CrossoverCells(const session::PairSweep& pair,
                                 const std::optional<session::WholeFile>& whole, std::string text);
// The line before all others: what the runs were made on.
std::vector<Cell> ContextCells(const RunContext& context);
std::vector<Cell> PartingCells(const session::PairSweep& pair, const session::Parting& parting);

// Appends Value as JSON.
void AppendJsonValue(std::string& out, const Value& value);

// The token of a failure's reason ("file_changed").
std::string_view ReasonToken(session::Reason reason);

}  // namespace report
