#include "SavedLine.h"

#include <algorithm>
#include <array>

#include "Actions.h"
#include "LineFields.h"
#include "Units.h"
#include "Words.h"

namespace saved {
namespace {

using namespace line;
using simdjson::dom::element_type;
using simdjson::dom::object;

// Parse tells simdjson not to copy the text, and the parser may then read this many bytes past its
// end. The caller's buffer has to have that room.
static_assert(kLinePadding >= simdjson::SIMDJSON_PADDING);

// Each of Keys where the line has it: a count from 0, a time, a proportion.
void CheckCounts(const Fields& fields, std::initializer_list<Key> keys) {
  for (const Key key : keys)
    if (fields.Has(key)) fields.Whole(key, 0, kMostWhole, "from 0 to 2^63 - 1");
}
void CheckTimes(const Fields& fields, std::initializer_list<Key> keys) {
  for (const Key key : keys)
    if (fields.Has(key))
      fields.Number(key, 0, kLongestUs, kTimeRange, "a number of microseconds or null");
}
void CheckProportion(const Fields& fields, Key key) {
  if (fields.Has(key)) fields.Number(key, 0, 1, "from 0 to 1", "a number from 0 to 1");
}
void CheckHeap(const Fields& fields, Key key) {
  if (fields.Has(key))
    fields.Whole(key, std::numeric_limits<std::int64_t>::min(), kMostWhole,
                 "a whole number of bytes");
}

// The tail a line's reads sought; outputs from before the size was a knob
// have none.
std::optional<std::int64_t> TailSize(const Fields& fields) {
  if (!fields.Has(report::kTailSize)) return std::nullopt;
  return fields.Whole(report::kTailSize, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
}

std::string_view ActionOf(const Fields& fields, Key key) {
  const std::string_view action = fields.String(key);
  if (!session::ActionNamed(action))
    fields.Fail(InputFault::WrongType, "\"" + std::string(KeyName(key)) + "\" is \"" +
                                           std::string(action) + "\", not " +
                                           session::ActionNamesInWords());
  return action;
}

bool IsVerdict(std::string_view token) { return report::VerdictOfToken(token).has_value(); }
std::string Verdicts() { return "null or one of " + report::VerdictTokens(); }

void CheckVerdicts(const Fields& fields, std::initializer_list<Key> keys) {
  for (const Key key : keys)
    if (fields.Has(key)) fields.TokenOrNull(key, IsVerdict, Verdicts);
}

// A sweep's method, the one a fit names.
void CheckFitMethod(const Fields& fields) {
  fields.TokenOrNull(
      report::kMethod, [](std::string_view token) { return token == report::kFitMethodToken; },
      [] { return std::string(report::kFitMethodToken); });
}

// The tails longer than the file, where the line says: both fields or
// neither, the least such tail longer than the file it read whole.
std::optional<SavedWholeFile> WholeFileOf(const Fields& fields) {
  using namespace report;
  if (!fields.Has(kWholeFileBytes) && !fields.Has(kWholeFileTailSize)) return std::nullopt;
  const auto bytes =
      fields.Whole(kWholeFileBytes, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
  const auto tail =
      fields.Whole(kWholeFileTailSize, 1, kMostWhole, "a size from 1 to 2^63 - 1 bytes");
  if (bytes.has_value() != tail.has_value()) {
    const std::string null(KeyName(bytes ? kWholeFileTailSize : kWholeFileBytes));
    const std::string number(KeyName(bytes ? kWholeFileBytes : kWholeFileTailSize));
    fields.Fail(InputFault::MissingField, "\"" + null + "\" is null beside a number in \"" +
                                              number + "\": the two come together or not at all");
  }
  if (!bytes) return std::nullopt;
  if (*tail <= *bytes)
    fields.OutOfRange(kWholeFileTailSize, fields.Field(kWholeFileTailSize),
                      "a tail longer than \"whole_file_bytes\", the file it read whole");
  return SavedWholeFile{*bytes, *tail};
}

std::optional<std::string> VerdictOf(const Fields& fields, Key key) {
  if (const auto token = fields.TokenOrNull(key, IsVerdict, Verdicts)) return std::string(*token);
  return std::nullopt;
}

// False for a method with too few sizes for a model, whose line says so
// in its text with its figures null.
bool ReadModel(const Fields& fields, SavedModel& model) {
  using namespace report;
  fields.Require(Era::First,
                 {kAction, kMethod, kFixedUs, kFixedCiLow, kFixedCiHigh, kPerMibUs, kPerMibCiLow,
                  kPerMibCiHigh, kConfidence, kSizes, kLeastTailSize, kMostTailSize});
  model.action = ActionOf(fields, kAction);
  CheckFitMethod(fields);
  const auto figure = [&](Key key) {
    return fields.Number(key, -kLongestUs, kLongestUs, "from -9.2e15 to 9.2e15 µs",
                         "a number of microseconds");
  };
  const auto fixed = figure(kFixedUs), perMib = figure(kPerMibUs);
  if (!fixed && !perMib && fields.Has(kText) && fields.StringOrNull(kText)) return false;
  if (!fixed || !perMib) fields.Fail(InputFault::MissingField, "a model without its figures");
  model.fixedUs = *fixed;
  model.perMibUs = *perMib;
  for (const Key key : {kFixedCiLow, kFixedCiHigh, kPerMibCiLow, kPerMibCiHigh}) figure(key);
  CheckProportion(fields, kConfidence);
  CheckCounts(fields, {kSizes});
  const auto size = [&](Key key) {
    const auto value = fields.Whole(key, 1, kMostWhole, "a size from 1 to 2^63 - 1 bytes");
    if (!value) fields.Fail(InputFault::MissingField, "a model without the sizes it fits");
    return *value;
  };
  model.leastTail = size(kLeastTailSize);
  model.mostTail = size(kMostTailSize);
  model.wholeFile = WholeFileOf(fields);
  return true;
}

void ReadCrossover(const Fields& fields, SavedCrossover& crossover) {
  using namespace report;
  fields.Require(Era::First,
                 {kA, kB, kMethod, kCrosses, kCrossoverBytes, kCrossoverCiLow, kCrossoverCiHigh,
                  kConfidence, kBelow, kAbove, kSizes, kLeastTailSize, kMostTailSize, kText});
  crossover.a = ActionOf(fields, kA);
  crossover.b = ActionOf(fields, kB);
  CheckFitMethod(fields);
  crossover.crosses = fields.Bool(kCrosses);
  const auto bytes = [&](Key key) {
    return fields.Number(key, -1e300, 1e300, "a finite number of bytes", "a number of bytes");
  };
  crossover.at = bytes(kCrossoverBytes);
  crossover.low = bytes(kCrossoverCiLow);
  crossover.high = bytes(kCrossoverCiHigh);
  CheckProportion(fields, kConfidence);
  crossover.below = VerdictOf(fields, kBelow);
  crossover.above = VerdictOf(fields, kAbove);
  CheckCounts(fields, {kSizes, kLeastTailSize, kMostTailSize});
  crossover.wholeFile = WholeFileOf(fields);
  crossover.text.reset();
  if (const auto text = fields.StringOrNull(kText)) crossover.text = std::string(*text);
}

// Where a sweep's verdict changes: nothing compare or plot take, checked
// all the same.
void CheckParting(const Fields& fields) {
  using namespace report;
  fields.Require(Era::First, {kA, kB, kBelowTailSize, kBelowVerdict, kTailSize, kVerdict});
  ActionOf(fields, kA);
  ActionOf(fields, kB);
  CheckCounts(fields, {kBelowTailSize, kTailSize});
  CheckVerdicts(fields, {kBelowVerdict, kVerdict});
}

// A summary: nothing compare or plot take but its being there, checked all
// the same.
void CheckSummary(const Fields& fields) {
  using namespace report;
  fields.Require(Era::First, {kAction});
  fields.Require(Era::Current,
                 {kTailSize, kRuns, kOkRuns, kWarmupRuns, kMinUs, kMedianUs, kMeanUs, kMaxUs,
                  kStddevUs, kP90Us, kP99Us, kOutliersMild, kOutliersSevere, kFirstRunUs,
                  kHeapGrowthBytes, kMinHeapBytes, kMaxHeapBytes, kMibPerS, kCold});
  ActionOf(fields, kAction);
  TailSize(fields);
  CheckCounts(fields, {kRuns, kOkRuns, kWarmupRuns, kOutliersMild, kOutliersSevere});
  CheckTimes(fields, {kMinUs, kMedianUs, kMeanUs, kMaxUs, kStddevUs, kP90Us, kP99Us, kFirstRunUs});
  for (const Key key : {kHeapGrowthBytes, kMinHeapBytes, kMaxHeapBytes}) CheckHeap(fields, key);
  if (fields.Has(kMibPerS))
    fields.Number(kMibPerS, 0, std::numeric_limits<double>::max(), "from 0",
                  "a number of MiB/s or null");
  if (fields.Has(kCold)) fields.Bool(kCold);
}

bool IsReason(std::string_view token) { return report::ReasonOfToken(token).has_value(); }

// What a read found and why a run failed came after the first outputs.
void CheckLaterRunFields(const Fields& fields) {
  using namespace report;
  CheckCounts(fields, {kBytesRead, kLines, kLineLength});
  if (fields.Has(kReason))
    fields.TokenOrNull(kReason, IsReason,
                       [] { return "null or one of " + report::ReasonTokensInWords(); });
  if (fields.Has(kErrorNumber))
    fields.Whole(kErrorNumber, std::numeric_limits<std::int64_t>::min(), kMostWhole,
                 "a whole number");
}

void ReadRun(const Fields& fields, std::size_t number, SavedRun& run) {
  using namespace report;
  fields.Require(Era::First, {kAction, kRun, kRuns, kOk, kTimeText, kHeapText, kElapsedUs,
                              kHeapGrowthBytes, kCold, kDataFile, kFileSize, kError});
  fields.Require(Era::Second, {kRound, kWarmup});
  fields.Require(Era::Current, {kTailSize, kLineLength, kBytesRead, kLines, kReason, kErrorNumber});
  run = SavedRun{};
  run.line = number;
  run.action = ActionOf(fields, kAction);
  if (!fields.Whole(kRun, 1, kMostWhole, "from 1 to 2^63 - 1"))
    fields.Fail(InputFault::MissingField, "a run without its number (\"run\" is null)");
  // Runs until a time is up have no count to go.
  fields.Whole(kRuns, 1, kMostWhole, "from 1 to 2^63 - 1");
  fields.String(kTimeText);
  fields.StringOrNull(kHeapText);
  fields.StringOrNull(kError);
  run.ok = fields.Bool(kOk);
  run.elapsedUs = fields.Number(kElapsedUs, 0, kLongestUs, kTimeRange, "a number of microseconds");
  if (run.elapsedUs && *run.elapsedUs > 0 && *run.elapsedUs < kShortestUs)
    fields.OutOfRange(kElapsedUs, fields.Field(kElapsedUs), kTimeRange);
  const auto heap =
      fields.Whole(kHeapGrowthBytes, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), "from -2^31 to 2^31 - 1 bytes");
  if (heap) run.heapGrowth = static_cast<std::int32_t>(*heap);
  run.cold = fields.Bool(kCold);
  run.dataFile = fields.String(kDataFile);
  run.fileSize = fields.Whole(kFileSize, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
  // Outputs made before rounds and warm-up runs existed have neither.
  if (fields.Has(kWarmup)) run.warmup = fields.Bool(kWarmup);
  if (fields.Has(kRound)) run.round = fields.Whole(kRound, 0, kMostWhole, "from 0 to 2^63 - 1");
  if (run.ok && !run.elapsedUs)
    fields.Fail(InputFault::MissingField, "a run that ended well has no \"elapsed_us\"");
  run.tailSize = TailSize(fields);
  CheckLaterRunFields(fields);
  // What the run read: compare takes only runs that read the same amount.
  if (fields.Has(kBytesRead))
    run.bytesRead = fields.Whole(kBytesRead, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
}

// An interval is made around its ratio: one that does not hold it, or whose
// bounds are the wrong way round, is no comparison's.
void CheckInterval(const Fields& fields, const SavedComparison& comparison) {
  // With one bound or none there is no interval to hold the ratio against.
  if (!comparison.ciLow || !comparison.ciHigh) return;
  const double low = *comparison.ciLow, high = *comparison.ciHigh;
  // Tested first so that swapped bounds get their own message: from 1.2 to 0.9 no ratio could lie
  // inside, and the ratio would be blamed. Equal bounds are allowed.
  if (low > high) {
    fields.Fail(InputFault::OutOfRange, "\"ci_low\" is the number " + NumberText(low) +
                                            ", above \"ci_high\", the number " + NumberText(high) +
                                            ": the interval's bounds are out of order");
  }
  // The bounds belong to the interval: a ratio of 0.9 fits 0.9 to 1.1.
  if (comparison.ratio < low || comparison.ratio > high) {
    fields.Fail(InputFault::OutOfRange, "\"ratio\" is the number " + NumberText(comparison.ratio) +
                                            ", outside its interval (\"ci_low\" " +
                                            NumberText(low) + ", \"ci_high\" " + NumberText(high) +
                                            ")");
  }
}

bool IsMethod(std::string_view token) {
  return token == words::MethodToken(true) || token == words::MethodToken(false);
}
bool IsComparisonReason(std::string_view token) { return token == report::kTooFewRunsToken; }

// The figures of a comparison that compare does not take, checked all the
// same: a line with one of them wrong is no line tailbench wrote.
void CheckComparisonFigures(const Fields& fields) {
  using namespace report;
  if (fields.Has(kN)) fields.Whole(kN, 0, kMostWhole, "from 0 to 2^63 - 1");
  CheckCounts(fields, {kNeeded});
  CheckHeap(fields, kHeapDifferenceBytes);
  if (fields.Has(kMethod))
    fields.TokenOrNull(kMethod, IsMethod, [] {
      return std::string(words::MethodToken(true)) + " or " +
             std::string(words::MethodToken(false));
    });
  CheckProportion(fields, kConfidence);
  CheckProportion(fields, kPValue);
  if (fields.Has(kReason))
    fields.TokenOrNull(kReason, IsComparisonReason,
                       [] { return "null or " + std::string(kTooFewRunsToken); });
  if (fields.Has(kText)) fields.StringOrNull(kText);
}

void ReadComparison(const Fields& fields, SavedComparison& comparison) {
  using namespace report;
  fields.Require(Era::First, {kA, kB, kRatio, kCiLow, kCiHigh, kVerdict});
  fields.Require(Era::Second,
                 {kN, kMethod, kConfidence, kPValue, kHeapDifferenceBytes, kCold, kText});
  fields.Require(Era::Current, {kReason, kNeeded, kTailSize});
  comparison.a = ActionOf(fields, kA);
  comparison.b = ActionOf(fields, kB);
  CheckComparisonFigures(fields);
  // Too few rounds for an interval: neither it nor a verdict.
  const auto absent = [&](Key key) { return fields.Field(key).type() == element_type::NULL_VALUE; };
  comparison.verdict.clear();
  if (!absent(kVerdict)) {
    const std::string_view verdict = fields.String(kVerdict);
    if (!report::VerdictOfToken(verdict))
      fields.Fail(InputFault::WrongType, "\"verdict\" is \"" + std::string(verdict) +
                                             "\", not one of " + report::VerdictTokens());
    comparison.verdict = verdict;
  }
  comparison.ratio = fields.Ratio(kRatio);
  comparison.ciLow.reset();
  comparison.ciHigh.reset();
  if (!absent(kCiLow)) comparison.ciLow = fields.Ratio(kCiLow);
  if (!absent(kCiHigh)) comparison.ciHigh = fields.Ratio(kCiHigh);
  CheckInterval(fields, comparison);
  comparison.cold.reset();
  if (fields.Has(kCold)) comparison.cold = fields.Bool(kCold);
  comparison.tailSize = TailSize(fields);
}

// Every fact is there, null when the run could not have it.
void ReadContext(const Fields& fields, SavedContext& context) {
  using namespace report;
  const auto text = [&](Key key) -> std::optional<std::string> {
    if (const auto value = fields.StringOrNull(key)) return std::string(*value);
    return std::nullopt;
  };
  const auto count = [&](Key key) {
    return fields.Whole(key, 1, kMostWhole, "from 1 to 2^63 - 1");
  };
  context = SavedContext{};
  context.version = text(kProgramVersion);
  context.started = text(kStarted);
  context.host = text(kHost);
  context.system = text(kSystem);
  context.kernel = text(kKernel);
  context.architecture = text(kArchitecture);
  context.cpuModel = text(kCpuModel);
  context.cpus = count(kCpus);
  context.memoryBytes = count(kMemoryBytes);
  context.pageSize = count(kPageSize);
  context.dataFile = text(kDataFile);
  context.fileSystem = text(kFsType);
  context.device = text(kFsDevice);
  context.options = text(kOptions);
}

// A line of a later format than this reader's is refused before anything
// else is made of it.
void CheckVersion(const Fields& fields) {
  if (!fields.Has(report::kVersion)) return;
  const std::int64_t version = *fields.Whole(report::kVersion, 1, kMostWhole, "from 1");
  if (version > report::kFormatVersion)
    fields.Fail(InputFault::NewerFormat, "written in format " + std::to_string(version) +
                                             " by a newer tailbench; this one reads formats 1 to " +
                                             std::to_string(report::kFormatVersion));
}

// The line's format: from 2 on it says so; a line without it is of the
// first, unless a context came before it, after which every line says it.
Era EraOf(const Fields& fields, bool context) {
  if (!fields.Has(report::kVersion)) {
    if (context)
      fields.Fail(InputFault::MissingField,
                  "no \"format_version\" field, which every line has in an output with a "
                  "context");
    return Era::First;
  }
  if (context) return Era::Current;
  return *fields.Whole(report::kVersion, 1, kMostWhole, "from 1") >= 2 ? Era::Second : Era::First;
}

// The keys a run's line has, none of which a kind's flag can be.
bool RunKey(std::string_view name) {
  static constexpr std::array kRunKeys = {
      report::kAction,          report::kRun,         report::kRuns,
      report::kRound,           report::kWarmup,      report::kOk,
      report::kTimeText,        report::kHeapText,    report::kElapsedUs,
      report::kHeapGrowthBytes, report::kCold,        report::kDataFile,
      report::kFileSize,        report::kTailSize,    report::kLineLength,
      report::kBytesRead,       report::kLines,       report::kError,
      report::kReason,          report::kErrorNumber, report::kVersion};
  return std::ranges::any_of(kRunKeys,
                             [&](Column column) { return report::ColumnName(column) == name; });
}

// A line of a kind this reader does not know, which it skips: it begins
// with its kind's flag, as every line but a run does, a name no run's field
// has set true, and says its format, as every line has since kinds other
// than runs, summaries and comparisons came.
bool OfAnotherKind(const Fields& fields) {
  return fields.FirstIsTrue() && !RunKey(fields.First()) && fields.Has(report::kVersion);
}

// A line's kind by its flag; a line with none is a run, and must have the
// action every run has.
LineKind KindOf(const Fields& fields) {
  using namespace report;
  if (fields.Flag(kSummary)) return LineKind::Summary;
  if (fields.Flag(kComparison)) return LineKind::Comparison;
  if (fields.Flag(kModel)) return LineKind::Model;
  if (fields.Flag(kCrossover)) return LineKind::Crossover;
  if (fields.Flag(kParting)) return LineKind::Parting;
  if (OfAnotherKind(fields)) return LineKind::Other;
  if (!fields.Has(kAction))
    fields.Fail(InputFault::MissingField,
                "no \"action\" field, so not a run, and no flag of another kind first (such as "
                "\"summary\": true); not a line tailbench writes");
  return LineKind::Run;
}

// The carriage return counts as blank, so an empty line from a file with Windows line ends is seen
// as empty too.
bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r") == text.npos; }

}  // namespace

SavedLine::SavedLine(std::string name)
    : name_(std::move(name)), parser_(std::make_unique<simdjson::dom::parser>()) {}

SavedLine::~SavedLine() = default;

void SavedLine::Fail(InputFault fault, std::size_t number, const std::string& what) const {
  // The message starts like "runs.json:12: ", and Fields::Fail ends here as well.
  throw InputError(fault, name_ + ":" + std::to_string(number) + ": " + what);
}

LineKind SavedLine::Parse(std::string_view text, std::size_t number, bool unended, SavedRun& run,
                          SavedComparison& comparison, SavedSweepLine& sweep) {
  if (Blank(text)) Fail(InputFault::EmptyLine, number, "an empty line; tailbench writes none");
  element document;
  if (const auto error = parser_->parse(text.data(), text.size(), false).get(document)) {
    if (unended)
      Fail(InputFault::CutShort, number,
           "the last line is cut short (no line break, not whole JSON)");
    if (error == simdjson::NUMBER_ERROR) {
      const std::string_view oversized = OversizedNumber(text);
      if (!oversized.empty())
        Fail(InputFault::NumberOutOfRange, number,
             "a number out of range: " + std::string(oversized) + " (past 64 bits or a double)");
    }
    Fail(InputFault::NotJson, number,
         std::string("not JSON (") + simdjson::error_message(error) +
             "); compare and plot read what --format json writes");
  }
  object fields;
  if (document.get_object().get(fields))
    Fail(InputFault::NotObject, number, "not a JSON object; tailbench writes one a line");
  Fields checked(*this, number, fields);
  using namespace report;
  CheckVersion(checked);
  if (checked.Flag(kContext)) {
    checked.era = EraOf(checked, true);
    ReadContext(checked, sweep.context);
    context_ = true;
    return LineKind::Context;
  }
  const LineKind kind = KindOf(checked);
  if (kind == LineKind::Other) return kind;
  checked.era = EraOf(checked, context_);
  switch (kind) {
    case LineKind::Summary:
      CheckSummary(checked);
      break;
    case LineKind::Comparison:
      if (checked.Has(kBase) || checked.Has(kNew))
        Fail(InputFault::CompareOutput, number,
             "a line of tailbench compare's output, not of a measuring run; compare and plot "
             "read what --format json writes");
      ReadComparison(checked, comparison);
      break;
    case LineKind::Model:
      if (!ReadModel(checked, sweep.model)) return LineKind::Other;
      break;
    case LineKind::Crossover:
      ReadCrossover(checked, sweep.crossover);
      break;
    case LineKind::Parting:
      CheckParting(checked);
      break;
    default:
      ReadRun(checked, number, run);
  }
  return kind;
}

}  // namespace saved
