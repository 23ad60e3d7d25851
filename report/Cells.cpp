/*
 * Turns finished measurements into rows of cells, each cell a column key with a Value. There is
 * one builder for each kind of row, and its columns and their order do not depend on the data: a
 * figure that is missing leaves an empty Value under its key instead of dropping the cell. The
 * small helpers make that choice for optionals, non-finite numbers and statistics without runs.
 * The longer rows are put together from shared pieces, the comparison from ResultCells, and the
 * model and crossover rows from FitCells and AddWholeFile. Nothing is kept between calls.
 */
#include "Cells.h"

#include <cmath>

namespace report {
namespace {

// Widens whatever integer the optional holds to 64 bits. A present zero stays a figure: a heap
// growth of 0 gives 0, while an unknown one gives an empty cell.
template <class T>
Value Optional(const std::optional<T>& value) {
  if (!value) return {};
  return static_cast<std::int64_t>(*value);
}

// Overload resolution prefers this plain function to the template for text, whose cast to an
// integer would not compile for a string.
Value Optional(const std::optional<std::string>& text) {
  if (!text) return {};
  return std::string_view(*text);
}

// Nanoseconds as microseconds, for a statistic; nothing without runs. A
// statistic is written as the runs are, to the nanosecond with three
// decimals, so that a whole figure (Windows' clock ticks in tenths of a
// microsecond) and the float noise of an interpolation read alike on every
// system.
Value Micros(double nanoseconds, bool any) {
  // The finite test must come before llround, whose result for a NaN or an infinity is
  // unspecified. Halves round away from zero, so 1234.5 ns becomes 1235 ns.
  if (!any || !std::isfinite(nanoseconds)) return {};
  return Nanoseconds{std::llround(nanoseconds)};
}

// NaN and the infinities become an empty cell, so a ratio or bound that could not be worked out is
// not written as a number.
Value Figure(double value) {
  if (!std::isfinite(value)) return {};
  return value;
}

// The heap growth when it was the same in every completed run.
Value SameHeap(const session::TallySummary& summary) {
  // The first test is needed because two empty optionals compare equal and would reach the
  // dereference. With 4096 and 4096 the cell is 4096; with 0 and 4096 it is empty, and the minimum
  // and maximum cells show the range.
  if (!summary.minHeap || summary.minHeap != summary.maxHeap) return {};
  return std::int64_t{*summary.minHeap};
}

}  // namespace

std::vector<Cell> RunCells(const session::Run& run) {
  const session::Failure* failure = run.failure ? &*run.failure : nullptr;
  // The error and reason cells are empty for a run without a failure. The error number is also
  // empty when a failure carries 0, which stands for no system error.
  return {
      {kAction, NameOf(run.action)},
      {kRun, std::int64_t{run.run}},
      // Runs that go on until a time is spent have no count.
      {kRuns, run.runs > 0 ? Value(std::int64_t{run.runs}) : Value()},
      {kRound, std::int64_t{run.round}},
      {kWarmup, run.warmup},
      {kOk, run.Ok()},
      {kTimeText, std::string_view(run.timeText)},
      {kHeapText, Optional(run.heapText)},
      {kElapsedUs, run.elapsedNs ? Value(Nanoseconds{*run.elapsedNs}) : Value()},
      {kHeapGrowthBytes, Optional(run.heapGrowth)},
      {kCold, run.cold},
      {kDataFile, std::string_view(run.dataFile)},
      {kFileSize, Optional(run.fileSize)},
      {kTailSize, Optional(run.tailSize)},
      {kLineLength, Optional(run.lineLength)},
      {kBytesRead, Optional(run.bytesRead)},
      {kLines, Optional(run.lines)},
      {kError, failure ? Value(failure->Message()) : Value()},
      {kReason, failure ? Value(ReasonToken(failure->reason)) : Value()},
      {kErrorNumber,
       failure && failure->error != 0 ? Value(std::int64_t{failure->error}) : Value()},
      {kVersion, std::int64_t{kFormatVersion}},
  };
}

namespace {

// The median run's rate: the bytes every run read over the median time.
Value MedianRate(const session::TallySummary& summary) {
  // The median is in nanoseconds, as Micros takes it too: 1,048,576 bytes in 2,000,000 ns is 500
  // MiB/s. The rate itself may also come back empty.
  if (!summary.bytesRead || summary.spread.n == 0) return {};
  const std::optional<double> rate = MebibytesPerSecond(*summary.bytesRead, summary.spread.median);
  return rate ? Value(*rate) : Value();
}

}  // namespace

std::vector<Cell> SummaryCells(const session::TallySummary& summary) {
  const stats::Spread& s = summary.spread;
  const bool any = s.n > 0;
  // Without timed runs the statistics are empty but the counts still stand. The first run's time
  // passes true because its own optional is the guard. Cold needs at least one good run, since 0
  // cold of 0 runs would otherwise count as cold; 4 cold of 5 gives false.
  return {
      {kAction, NameOf(summary.action)},
      {kTailSize, summary.tailSize},
      {kRuns, static_cast<std::int64_t>(summary.runs)},
      {kOkRuns, static_cast<std::int64_t>(summary.okRuns)},
      {kWarmupRuns, std::int64_t{summary.warmupRuns}},
      {kMinUs, Micros(s.min, any)},
      {kMedianUs, Micros(s.median, any)},
      {kMeanUs, Micros(s.mean, any)},
      {kMaxUs, Micros(s.max, any)},
      {kStddevUs, Micros(s.stddev, any)},
      {kP90Us, Micros(s.p90, any)},
      {kP99Us, Micros(s.p99, any)},
      {kOutliersMild, static_cast<std::int64_t>(summary.outliers.mild)},
      {kOutliersSevere, static_cast<std::int64_t>(summary.outliers.severe)},
      {kFirstRunUs, summary.firstApartNs ? Micros(*summary.firstApartNs, true) : Value()},
      {kHeapGrowthBytes, SameHeap(summary)},
      {kMinHeapBytes, Optional(summary.minHeap)},
      {kMaxHeapBytes, Optional(summary.maxHeap)},
      {kMibPerS, MedianRate(summary)},
      {kCold, summary.okRuns > 0 && summary.coldRuns == summary.runs},
      {kVersion, std::int64_t{kFormatVersion}},
  };
}

// Exactly one of verdict and reason is filled: without a verdict, the reason says there were too
// few runs. The format version is left out so that ComparisonCells can set these cells in the
// middle of its row and end with the version itself.
std::vector<Cell> ResultCells(const stats::Comparison& r, std::string_view method,
                              double confidence) {
  return {
      {kRuns, static_cast<std::int64_t>(r.n)},
      {kMethod, method},
      {kRatio, Figure(r.ratio)},
      {kCiLow, r.interval ? Figure(r.interval->low) : Value()},
      {kCiHigh, r.interval ? Figure(r.interval->high) : Value()},
      {kConfidence, confidence},
      {kPValue, Figure(r.pValue)},
      {kVerdict, r.verdict ? Value(VerdictToken(*r.verdict)) : Value()},
      {kReason, r.verdict ? Value() : Value(kTooFewRunsToken)},
      {kNeeded, static_cast<std::int64_t>(r.needed)},
  };
}

std::vector<Cell> ComparisonCells(const session::TallyComparison& c, std::string text) {
  std::vector<Cell> cells = {{kAction, NameOf(c.a)}, {kB, NameOf(c.b)}, {kTailSize, c.tailSize}};
  // The vector returned here lives until the loop ends and nobody else sees it, so its cells can
  // be moved out.
  for (Cell& cell : ResultCells(c.result, words::MethodToken(c.paired), c.confidence))
    cells.push_back(std::move(cell));
  cells.push_back({kHeapDifferenceBytes, Optional(c.heapDifference)});
  cells.push_back({kCold, c.cold});
  cells.push_back({kText, std::move(text)});
  cells.push_back({kVersion, std::int64_t{kFormatVersion}});
  return cells;
}

namespace {

// Empty in two cases: no interval at all, or an interval whose bound is not finite.
Value Low(const std::optional<stats::Interval>& interval) {
  return interval ? Figure(interval->low) : Value();
}
Value High(const std::optional<stats::Interval>& interval) {
  return interval ? Figure(interval->high) : Value();
}

Value Token(const std::optional<stats::Verdict>& verdict) {
  return verdict ? Value(VerdictToken(*verdict)) : Value();
}

// The multiplication comes before the finite test, so a product that overflows is dropped too. The
// result stays a double: 0.5 MiB gives 524288.
Value Bytes(double mebibytes) { return Figure(mebibytes * session::kBytesPerMebibyte); }

Value Bytes(const std::optional<double>& mebibytes) {
  return mebibytes ? Bytes(*mebibytes) : Value();
}

}  // namespace

namespace {

// The line reads as time = intercept + slope × MiB, so an intercept of 12 and a slope of 3 put 2
// MiB at 18 µs. The figures are already in microseconds and must not go through Micros, which
// expects nanoseconds.
std::vector<Cell> FitCells(const stats::LineFit& fit) {
  return {
      {kFixedUs, Figure(fit.intercept)},           {kFixedCiLow, Low(fit.interceptInterval)},
      {kFixedCiHigh, High(fit.interceptInterval)}, {kPerMibUs, Figure(fit.slope)},
      {kPerMibCiLow, Low(fit.slopeInterval)},      {kPerMibCiHigh, High(fit.slopeInterval)},
  };
}

// Both cells are added even when there is no whole-file entry, to keep the columns the same. When
// there is one, its tails must not be empty, because front() is taken unchecked.
void AddWholeFile(std::vector<Cell>& cells, const std::optional<session::WholeFile>& whole) {
  cells.push_back({kWholeFileBytes, whole ? Value(whole->bytes) : Value()});
  cells.push_back({kWholeFileTailSize, whole ? Value(whole->tails.front()) : Value()});
}

}  // namespace

std::vector<Cell> ModelCells(const session::MethodModel& model,
                             const std::optional<session::WholeFile>& whole) {
  std::vector<Cell> cells = {{kAction, NameOf(model.action)}, {kMethod, kFitMethodToken}};
  for (Cell& cell : FitCells(model.fit)) cells.push_back(std::move(cell));
  cells.push_back({kConfidence, stats::kConfidence});
  cells.push_back({kSizes, static_cast<std::int64_t>(model.fit.n)});
  cells.push_back({kLeastTailSize, model.least});
  cells.push_back({kMostTailSize, model.most});
  AddWholeFile(cells, whole);
  cells.push_back({kVersion, std::int64_t{kFormatVersion}});
  return cells;
}

// The fitted difference (B - A) in the model's columns, and where it is 0.
std::vector<Cell> CrossoverCells(const session::PairSweep& pair,
                                 const std::optional<session::WholeFile>& whole, std::string text) {
  const stats::Crossing& c = pair.crossing;
  const auto bounds = [&](bool low) -> Value {
    if (!c.interval) return {};
    return Bytes(low ? c.interval->low : c.interval->high);
  };
  // Blanks a cell when no difference was fitted. The argument is evaluated before that check, so
  // the count of sizes below needs its own test before reading through the optional.
  const auto fitted = [&](Value value) { return pair.difference ? value : Value(); };
  // A zero at or below 0 bytes is no size at all: none.
  const Value at = c.at && *c.at > 0 ? Bytes(*c.at) : Value();
  std::vector<Cell> cells = {
      {kAction, NameOf(pair.a)},
      {kB, NameOf(pair.b)},
      {kMethod, kFitMethodToken},
  };
  // Without a fit, a default LineFit serves only to produce the keys, and each value is then
  // blanked so that its default numbers are not taken for results.
  for (Cell& cell : FitCells(pair.difference.value_or(stats::LineFit{}))) {
    if (!pair.difference) cell.value = Value();
    cells.push_back(std::move(cell));
  }
  // Elements of an initializer_list are const, so each cell is copied into the loop variable and
  // the copy is moved.
  for (Cell cell : std::initializer_list<Cell>{
           {kCrosses, pair.CrossesInside()},
           {kCrossoverBytes, at},
           {kCrossoverCiLow, bounds(true)},
           {kCrossoverCiHigh, bounds(false)},
           {kConfidence, stats::kConfidence},
           {kBelow, Token(pair.below)},
           {kAbove, Token(pair.above)},
           {kSizes, fitted(static_cast<std::int64_t>(pair.difference ? pair.difference->n : 0))},
           {kLeastTailSize, fitted(pair.least)},
           {kMostTailSize, fitted(pair.most)},
       })
    cells.push_back(std::move(cell));
  AddWholeFile(cells, whole);
  cells.push_back({kText, std::move(text)});
  cells.push_back({kVersion, std::int64_t{kFormatVersion}});
  return cells;
}

std::vector<Cell> ContextCells(const RunContext& c) {
  const rtl::MachineFacts& m = c.machine;
  // Machine facts that could not be learned stay as empty cells. The program's version and the
  // format version are separate columns.
  return {
      {kProgramVersion, std::string_view(c.version)},
      {kStarted, std::string_view(c.started)},
      {kHost, Optional(m.host)},
      {kSystem, Optional(m.system)},
      {kKernel, Optional(m.kernel)},
      {kArchitecture, Optional(m.architecture)},
      {kCpuModel, Optional(m.cpuModel)},
      {kCpus, Optional(m.cpus)},
      {kMemoryBytes, Optional(m.memoryBytes)},
      {kPageSize, Optional(m.pageSize)},
      {kDataFile, std::string_view(c.dataFile)},
      {kFsType, Optional(m.fileSystem)},
      {kFsDevice, Optional(m.device)},
      {kOptions, std::string_view(c.options)},
      {kVersion, std::int64_t{kFormatVersion}},
  };
}

// One row for a change of verdict between two tail sizes: the verdict at the lower size, then the
// one at the size where it differs. Either is empty if none was reached there.
std::vector<Cell> PartingCells(const session::PairSweep& pair, const session::Parting& parting) {
  return {
      {kAction, NameOf(pair.a)},
      {kB, NameOf(pair.b)},
      {kBelowTailSize, parting.below},
      {kBelowVerdict, Token(parting.before)},
      {kTailSize, parting.at},
      {kVerdict, Token(parting.after)},
      {kVersion, std::int64_t{kFormatVersion}},
  };
}

}  // namespace report
