#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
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

struct ColumnEntry {
  Column column;
  std::string_view name;
};

// Every column with its name, in the order of Column.
inline constexpr std::array<ColumnEntry, kColumns> kColumnTable = {{
    {kKind, "kind"},
    {kVersion, "format_version"},
    {kAction, "action"},
    {kRun, "run"},
    {kRuns, "runs"},
    {kRound, "round"},
    {kWarmup, "warmup"},
    {kOk, "ok"},
    {kTimeText, "time_text"},
    {kHeapText, "heap_text"},
    {kElapsedUs, "elapsed_us"},
    {kHeapGrowthBytes, "heap_growth_bytes"},
    {kCold, "cold"},
    {kDataFile, "data_file"},
    {kFileSize, "file_size"},
    {kTailSize, "tail_size"},
    {kLineLength, "line_length"},
    {kBytesRead, "bytes_read"},
    {kLines, "lines"},
    {kError, "error"},
    {kReason, "reason"},
    {kErrorNumber, "error_number"},
    {kOkRuns, "ok_runs"},
    {kWarmupRuns, "warmup_runs"},
    {kMinUs, "min_us"},
    {kMedianUs, "median_us"},
    {kMeanUs, "mean_us"},
    {kMaxUs, "max_us"},
    {kStddevUs, "stddev_us"},
    {kP90Us, "p90_us"},
    {kP99Us, "p99_us"},
    {kOutliersMild, "outliers_mild"},
    {kOutliersSevere, "outliers_severe"},
    {kFirstRunUs, "first_run_us"},
    {kB, "b"},
    {kMethod, "method"},
    {kRatio, "ratio"},
    {kCiLow, "ci_low"},
    {kCiHigh, "ci_high"},
    {kConfidence, "confidence"},
    {kPValue, "p_value"},
    {kVerdict, "verdict"},
    {kHeapDifferenceBytes, "heap_difference_bytes"},
    {kNeeded, "n_needed"},
    {kMinHeapBytes, "min_heap_bytes"},
    {kMaxHeapBytes, "max_heap_bytes"},
    {kFixedUs, "fixed_us"},
    {kFixedCiLow, "fixed_ci_low"},
    {kFixedCiHigh, "fixed_ci_high"},
    {kPerMibUs, "per_mib_us"},
    {kPerMibCiLow, "per_mib_ci_low"},
    {kPerMibCiHigh, "per_mib_ci_high"},
    {kSizes, "sizes"},
    {kLeastTailSize, "least_tail_size"},
    {kMostTailSize, "most_tail_size"},
    {kWholeFileBytes, "whole_file_bytes"},
    {kWholeFileTailSize, "whole_file_tail_size"},
    {kCrossoverBytes, "crossover_bytes"},
    {kCrossoverCiLow, "crossover_ci_low"},
    {kCrossoverCiHigh, "crossover_ci_high"},
    {kCrosses, "crosses"},
    {kBelow, "below"},
    {kAbove, "above"},
    {kBelowTailSize, "below_tail_size"},
    {kBelowVerdict, "below_verdict"},
    {kMibPerS, "mib_per_s"},
    {kProgramVersion, "program_version"},
    {kStarted, "started"},
    {kHost, "host"},
    {kSystem, "system"},
    {kKernel, "kernel"},
    {kArchitecture, "architecture"},
    {kCpuModel, "cpu_model"},
    {kCpus, "cpus"},
    {kMemoryBytes, "memory_bytes"},
    {kPageSize, "page_size"},
    {kFsType, "fs_type"},
    {kFsDevice, "fs_device"},
    {kOptions, "options"},
    {kText, "text"},
    {kSummary, KindName(LineKind::Summary)},
    {kComparison, KindName(LineKind::Comparison)},
    {kBase, "base"},
    {kNew, "new"},
    {kBaseRuns, "base_runs"},
    {kNewRuns, "new_runs"},
    {kBaseMedianUs, "base_median_us"},
    {kNewMedianUs, "new_median_us"},
    {kModel, KindName(LineKind::Model)},
    {kCrossover, KindName(LineKind::Crossover)},
    {kParting, KindName(LineKind::Parting)},
    {kContext, KindName(LineKind::Context)},
    {kBaseLabel, "base_label"},
    {kNewLabel, "new_label"},
    {kContextDiffers, "context_differs"},
}};
static_assert(
    [] {
      for (std::size_t i = 0; i < kColumnTable.size(); ++i)
        if (kColumnTable[i].column != static_cast<Column>(i) || kColumnTable[i].name.empty())
          return false;
      return true;
    }(),
    "each column named, at its own place in the table");
static_assert(
    [] {
      for (std::size_t i = 0; i < kColumnTable.size(); ++i)
        for (std::size_t j = i + 1; j < kColumnTable.size(); ++j)
          if (kColumnTable[i].name == kColumnTable[j].name) return false;
      return true;
    }(),
    "no two columns of one name");

// The name of a column in the CSV header and, mostly, as a JSON key.
constexpr std::string_view ColumnName(Column column) { return kColumnTable[column].name; }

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

// Why a comparison has no interval: the one reason a comparison line gives.
inline constexpr std::string_view kTooFewRunsToken = "too_few_runs";
// The method of a sweep's fits.
inline constexpr std::string_view kFitMethodToken = "theil_sen";

}  // namespace report
