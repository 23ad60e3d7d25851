#include "SavedLine.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Actions.h"
#include "Cells.h"
#include "Words.h"

namespace saved {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;
using simdjson::dom::object;

static_assert(kLinePadding >= simdjson::SIMDJSON_PADDING);

// The longest time a 64-bit count of nanoseconds holds, in microseconds: a
// figure past it is no run's, and would overflow what is made of it.
constexpr double kLongestUs = 9223372036854775.807;
// The shortest time above none: runs are timed in whole nanoseconds.
constexpr double kShortestUs = 0.001;
constexpr const char* kTimeRange = "0, or a time from 0.001 to 9.2e15 µs";
constexpr std::int64_t kMostWhole = std::numeric_limits<std::int64_t>::max();

std::string NumberText(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string Described(element value) {
  switch (value.type()) {
    case element_type::NULL_VALUE:
      return "null";
    case element_type::BOOL:
      return value.get_bool().value_unsafe() ? "true" : "false";
    case element_type::INT64:
      return "the number " + std::to_string(value.get_int64().value_unsafe());
    case element_type::UINT64:
      return "the number " + std::to_string(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
      return "the number " + NumberText(value.get_double().value_unsafe());
    case element_type::STRING:
      return "a string";
    case element_type::ARRAY:
      return "an array";
    case element_type::OBJECT:
      break;
  }
  return "an object";
}

bool IsNumber(element value) {
  const element_type type = value.type();
  return type == element_type::INT64 || type == element_type::UINT64 ||
         type == element_type::DOUBLE;
}

// The members a line's object may have that the reader looks at.
enum class Key {
  Version,
  Summary,
  Comparison,
  Base,
  New,
  Action,
  Ok,
  ElapsedUs,
  HeapGrowth,
  Cold,
  DataFile,
  FileSize,
  Warmup,
  Round,
  A,
  B,
  Verdict,
  Ratio,
  CiLow,
  CiHigh,
  TailSize,
  Model,
  Crossover,
  Parting,
  FixedUs,
  PerMibUs,
  LeastTail,
  MostTail,
  CrossoverBytes,
  CrossoverLow,
  CrossoverHigh,
  Crosses,
  Run,
  Runs,
  TimeText,
  HeapText,
  BytesRead,
  Lines,
  LineLength,
  Error,
  Reason,
  ErrorNumber,
  N,
  Method,
  Confidence,
  PValue,
  NNeeded,
  HeapDifference,
  Text,
  Context,
  ProgramVersion,
  Started,
  Host,
  System,
  Kernel,
  Architecture,
  CpuModel,
  Cpus,
  MemoryBytes,
  PageSize,
  FsType,
  FsDevice,
  Options,
  Count
};
// Named as the writers name them.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames{
    report::ColumnName(report::kVersion),
    report::ColumnName(report::kSummary),
    report::ColumnName(report::kComparison),
    report::ColumnName(report::kBase),
    report::ColumnName(report::kNew),
    report::ColumnName(report::kAction),
    report::ColumnName(report::kOk),
    report::ColumnName(report::kElapsedUs),
    report::ColumnName(report::kHeapGrowthBytes),
    report::ColumnName(report::kCold),
    report::ColumnName(report::kDataFile),
    report::ColumnName(report::kFileSize),
    report::ColumnName(report::kWarmup),
    report::ColumnName(report::kRound),
    report::ComparisonKey(report::kAction),
    report::ColumnName(report::kB),
    report::ColumnName(report::kVerdict),
    report::ColumnName(report::kRatio),
    report::ColumnName(report::kCiLow),
    report::ColumnName(report::kCiHigh),
    report::ColumnName(report::kTailSize),
    report::ColumnName(report::kModel),
    report::ColumnName(report::kCrossover),
    report::ColumnName(report::kParting),
    report::ColumnName(report::kFixedUs),
    report::ColumnName(report::kPerMibUs),
    report::ColumnName(report::kLeastTailSize),
    report::ColumnName(report::kMostTailSize),
    report::ColumnName(report::kCrossoverBytes),
    report::ColumnName(report::kCrossoverCiLow),
    report::ColumnName(report::kCrossoverCiHigh),
    report::ColumnName(report::kCrosses),
    report::ColumnName(report::kRun),
    report::ColumnName(report::kRuns),
    report::ColumnName(report::kTimeText),
    report::ColumnName(report::kHeapText),
    report::ColumnName(report::kBytesRead),
    report::ColumnName(report::kLines),
    report::ColumnName(report::kLineLength),
    report::ColumnName(report::kError),
    report::ColumnName(report::kReason),
    report::ColumnName(report::kErrorNumber),
    report::ComparisonKey(report::kRuns),
    report::ColumnName(report::kMethod),
    report::ColumnName(report::kConfidence),
    report::ColumnName(report::kPValue),
    report::ColumnName(report::kNeeded),
    report::ColumnName(report::kHeapDifferenceBytes),
    report::ColumnName(report::kText),
    report::ColumnName(report::kContext),
    report::ColumnName(report::kProgramVersion),
    report::ColumnName(report::kStarted),
    report::ColumnName(report::kHost),
    report::ColumnName(report::kSystem),
    report::ColumnName(report::kKernel),
    report::ColumnName(report::kArchitecture),
    report::ColumnName(report::kCpuModel),
    report::ColumnName(report::kCpus),
    report::ColumnName(report::kMemoryBytes),
    report::ColumnName(report::kPageSize),
    report::ColumnName(report::kFsType),
    report::ColumnName(report::kFsDevice),
    report::ColumnName(report::kOptions)};

// Where a member's name may be in kKeyNames: a hash without collisions
// among those names, so that one comparison tells a member's key.
constexpr std::size_t Slot(std::string_view name) {
  const auto byte = [&](std::size_t i) {
    return i < name.size() ? std::size_t{static_cast<unsigned char>(name[i])} : 0u;
  };
  return (2u * name.size() + 13u * byte(0) + 2u * byte(1) + 15u * byte(name.size() - 1)) & 255;
}
constexpr std::array<int, 256> kSlots = [] {
  std::array<int, 256> slots{};
  slots.fill(-1);
  for (std::size_t i = 0; i < kKeyNames.size(); ++i)
    slots[Slot(kKeyNames[i])] = static_cast<int>(i);
  return slots;
}();
static_assert(std::count_if(kSlots.begin(), kSlots.end(), [](int i) { return i >= 0; }) ==
              kKeyNames.size());

// The fields of one line's object, each checked as it is taken. The object
// is walked once: a look-up by name a field would cost more than the parse.
class Fields {
 public:
  Fields(const SavedLine& line, std::size_t number, object fields) : line_(line), number_(number) {
    for (const simdjson::dom::key_value_pair member : fields) {
      if (member.key.empty()) continue;
      const int i = kSlots[Slot(member.key)];
      // The first of two members of one name counts, as a look-up would find it.
      if (i >= 0 && !found_[i] && kKeyNames[i] == member.key) {
        values_[i] = member.value;
        found_[i] = true;
      }
    }
  }

  [[noreturn]] void Fail(InputFault fault, const std::string& what) const {
    line_.Fail(fault, number_, what);
  }

  bool Has(Key key) const { return found_[Index(key)]; }

  // The flag that marks a line's kind: absent is false, and anything but
  // true or false is no line tailbench wrote.
  bool Flag(Key key) const { return Has(key) && Bool(key); }

  element Field(Key key) const {
    if (!Has(key)) Fail(InputFault::MissingField, "no \"" + std::string(Name(key)) + "\" field");
    return values_[Index(key)];
  }

  [[noreturn]] void WrongType(Key key, element value, const char* expected) const {
    Fail(InputFault::WrongType,
         "\"" + std::string(Name(key)) + "\" is " + Described(value) + ", not " + expected);
  }

  [[noreturn]] void OutOfRange(Key key, element value, const char* range) const {
    Fail(InputFault::OutOfRange, "\"" + std::string(Name(key)) + "\" is " + Described(value) +
                                     ", out of range (" + range + ")");
  }

  bool Bool(Key key) const {
    const element value = Field(key);
    if (value.type() != element_type::BOOL) WrongType(key, value, "true or false");
    return value.get_bool().value_unsafe();
  }

  std::string_view String(Key key) const {
    const element value = Field(key);
    if (value.type() != element_type::STRING) WrongType(key, value, "a string");
    return value.get_string().value_unsafe();
  }

  std::optional<std::string_view> StringOrNull(Key key) const {
    const element value = Field(key);
    if (value.type() == element_type::NULL_VALUE) return std::nullopt;
    if (value.type() != element_type::STRING) WrongType(key, value, "a string or null");
    return value.get_string().value_unsafe();
  }

  // A whole number from Least to Most, or null; a whole double counts.
  std::optional<std::int64_t> Whole(Key key, std::int64_t least, std::int64_t most,
                                    const char* range) const {
    const element value = Field(key);
    switch (value.type()) {
      case element_type::NULL_VALUE:
        return std::nullopt;
      case element_type::INT64: {
        const std::int64_t whole = value.get_int64().value_unsafe();
        if (whole < least || whole > most) OutOfRange(key, value, range);
        return whole;
      }
      case element_type::UINT64:
        OutOfRange(key, value, range);
      case element_type::DOUBLE: {
        const double number = value.get_double().value_unsafe();
        if (number != std::floor(number)) WrongType(key, value, "a whole number");
        // 2^63 itself is past every int64_t, though it compares equal to most.
        if (number < static_cast<double>(least) || number > static_cast<double>(most) ||
            number >= 9223372036854775808.0)
          OutOfRange(key, value, range);
        return static_cast<std::int64_t>(number);
      }
      default:
        WrongType(key, value, "a whole number");
    }
  }

  // A number from Least to Most, or null.
  std::optional<double> Number(Key key, double least, double most, const char* range,
                               const char* expected) const {
    const element value = Field(key);
    if (value.type() == element_type::NULL_VALUE) return std::nullopt;
    if (!IsNumber(value)) WrongType(key, value, expected);
    const double number = value.get_double().value_unsafe();
    if (!(number >= least && number <= most)) OutOfRange(key, value, range);
    return number;
  }

  double Ratio(Key key) const {
    const element value = Field(key);
    if (!IsNumber(value)) WrongType(key, value, "a number");
    const double number = value.get_double().value_unsafe();
    if (!(number > 0)) OutOfRange(key, value, "a ratio above 0");
    return number;
  }

 private:
  static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
  static std::string_view Name(Key key) { return kKeyNames[Index(key)]; }

  const SavedLine& line_;
  std::size_t number_;
  std::array<element, kKeyNames.size()> values_;
  std::array<bool, kKeyNames.size()> found_{};
};

// The tail a line's reads sought; outputs from before the size was a knob
// have none.
std::optional<std::int64_t> TailSize(const Fields& fields) {
  if (!fields.Has(Key::TailSize)) return std::nullopt;
  return fields.Whole(Key::TailSize, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
}

std::string_view ActionOf(const Fields& fields, Key key) {
  const std::string_view action = fields.String(key);
  if (!session::ActionNamed(action))
    fields.Fail(InputFault::WrongType,
                "\"" + std::string(kKeyNames[static_cast<std::size_t>(key)]) + "\" is \"" +
                    std::string(action) + "\", not " + session::ActionNamesInWords());
  return action;
}

void ReadModel(const Fields& fields, SavedModel& model) {
  model.action = ActionOf(fields, Key::Action);
  const auto figure = [&](Key key) {
    const auto value = fields.Number(key, -kLongestUs, kLongestUs, "from -9.2e15 to 9.2e15 µs",
                                     "a number of microseconds");
    if (!value) fields.Fail(InputFault::MissingField, "a model without its figures");
    return *value;
  };
  model.fixedUs = figure(Key::FixedUs);
  model.perMibUs = figure(Key::PerMibUs);
  const auto size = [&](Key key) {
    const auto value = fields.Whole(key, 1, kMostWhole, "a size from 1 to 2^63 - 1 bytes");
    if (!value) fields.Fail(InputFault::MissingField, "a model without the sizes it fits");
    return *value;
  };
  model.leastTail = size(Key::LeastTail);
  model.mostTail = size(Key::MostTail);
}

void ReadCrossover(const Fields& fields, SavedCrossover& crossover) {
  crossover.a = ActionOf(fields, Key::A);
  crossover.b = ActionOf(fields, Key::B);
  crossover.crosses = fields.Bool(Key::Crosses);
  const auto bytes = [&](Key key) {
    return fields.Number(key, -1e300, 1e300, "a finite number of bytes", "a number of bytes");
  };
  crossover.at = bytes(Key::CrossoverBytes);
  crossover.low = bytes(Key::CrossoverLow);
  crossover.high = bytes(Key::CrossoverHigh);
}

// What a read found and why a run failed came after the first outputs: a
// line without them is older, a line with them has them right.
void CheckLaterRunFields(const Fields& fields) {
  for (const Key key : {Key::BytesRead, Key::Lines, Key::LineLength})
    if (fields.Has(key)) fields.Whole(key, 0, kMostWhole, "from 0 to 2^63 - 1");
  if (fields.Has(Key::Reason)) fields.StringOrNull(Key::Reason);
  if (fields.Has(Key::ErrorNumber))
    fields.Whole(Key::ErrorNumber, std::numeric_limits<std::int64_t>::min(), kMostWhole,
                 "a whole number");
}

void ReadRun(const Fields& fields, std::size_t number, SavedRun& run) {
  run = SavedRun{};
  run.line = number;
  run.action = ActionOf(fields, Key::Action);
  if (!fields.Whole(Key::Run, 1, kMostWhole, "from 1 to 2^63 - 1"))
    fields.Fail(InputFault::MissingField, "a run without its number (\"run\" is null)");
  // Runs until a time is up have no count to go.
  fields.Whole(Key::Runs, 1, kMostWhole, "from 1 to 2^63 - 1");
  fields.String(Key::TimeText);
  fields.StringOrNull(Key::HeapText);
  fields.StringOrNull(Key::Error);
  run.ok = fields.Bool(Key::Ok);
  run.elapsedUs =
      fields.Number(Key::ElapsedUs, 0, kLongestUs, kTimeRange, "a number of microseconds");
  if (run.elapsedUs && *run.elapsedUs > 0 && *run.elapsedUs < kShortestUs)
    fields.OutOfRange(Key::ElapsedUs, fields.Field(Key::ElapsedUs), kTimeRange);
  const auto heap =
      fields.Whole(Key::HeapGrowth, std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), "from -2^31 to 2^31 - 1 bytes");
  if (heap) run.heapGrowth = static_cast<std::int32_t>(*heap);
  run.cold = fields.Bool(Key::Cold);
  run.dataFile = fields.String(Key::DataFile);
  run.fileSize = fields.Whole(Key::FileSize, 0, kMostWhole, "a size from 0 to 2^63 - 1 bytes");
  // Outputs made before rounds and warm-up runs existed have neither.
  if (fields.Has(Key::Warmup)) run.warmup = fields.Bool(Key::Warmup);
  if (fields.Has(Key::Round))
    run.round = fields.Whole(Key::Round, 0, kMostWhole, "from 0 to 2^63 - 1");
  if (run.ok && !run.elapsedUs)
    fields.Fail(InputFault::MissingField, "a run that ended well has no \"elapsed_us\"");
  run.tailSize = TailSize(fields);
  CheckLaterRunFields(fields);
}

// An interval is made around its ratio: one that does not hold it, or whose
// bounds are the wrong way round, is no comparison's.
void CheckInterval(const Fields& fields, const SavedComparison& comparison) {
  if (!comparison.ciLow || !comparison.ciHigh) return;
  const double low = *comparison.ciLow, high = *comparison.ciHigh;
  if (low > high) {
    fields.Fail(InputFault::OutOfRange, "\"ci_low\" is the number " + NumberText(low) +
                                            ", above \"ci_high\", the number " + NumberText(high) +
                                            ": the interval's bounds are out of order");
  }
  if (comparison.ratio < low || comparison.ratio > high) {
    fields.Fail(InputFault::OutOfRange, "\"ratio\" is the number " + NumberText(comparison.ratio) +
                                            ", outside its interval (\"ci_low\" " +
                                            NumberText(low) + ", \"ci_high\" " + NumberText(high) +
                                            ")");
  }
}

// The figures of a comparison that compare does not take, checked all the
// same: a line with one of them wrong is no line tailbench wrote. Older
// outputs lack some.
void CheckComparisonFigures(const Fields& fields) {
  if (fields.Has(Key::N)) fields.Whole(Key::N, 0, kMostWhole, "from 0 to 2^63 - 1");
  if (fields.Has(Key::NNeeded)) fields.Whole(Key::NNeeded, 0, kMostWhole, "from 0 to 2^63 - 1");
  if (fields.Has(Key::HeapDifference))
    fields.Whole(Key::HeapDifference, std::numeric_limits<std::int64_t>::min(), kMostWhole,
                 "a whole number of bytes");
  if (fields.Has(Key::Method)) fields.String(Key::Method);
  if (fields.Has(Key::Confidence))
    fields.Number(Key::Confidence, 0, 1, "from 0 to 1", "a number from 0 to 1");
  if (fields.Has(Key::PValue))
    fields.Number(Key::PValue, 0, 1, "from 0 to 1", "a number from 0 to 1");
  for (const Key key : {Key::Reason, Key::Text})
    if (fields.Has(key)) fields.StringOrNull(key);
}

void ReadComparison(const Fields& fields, SavedComparison& comparison) {
  comparison.a = ActionOf(fields, Key::A);
  comparison.b = ActionOf(fields, Key::B);
  CheckComparisonFigures(fields);
  // Too few rounds for an interval: neither it nor a verdict.
  const auto absent = [&](Key key) { return fields.Field(key).type() == element_type::NULL_VALUE; };
  comparison.verdict.clear();
  if (!absent(Key::Verdict)) {
    const std::string_view verdict = fields.String(Key::Verdict);
    if (!report::VerdictOfToken(verdict))
      fields.Fail(InputFault::WrongType, "\"verdict\" is \"" + std::string(verdict) +
                                             "\", not a_faster, b_faster or no_difference");
    comparison.verdict = verdict;
  }
  comparison.ratio = fields.Ratio(Key::Ratio);
  comparison.ciLow.reset();
  comparison.ciHigh.reset();
  if (!absent(Key::CiLow)) comparison.ciLow = fields.Ratio(Key::CiLow);
  if (!absent(Key::CiHigh)) comparison.ciHigh = fields.Ratio(Key::CiHigh);
  CheckInterval(fields, comparison);
  comparison.cold.reset();
  if (fields.Has(Key::Cold)) comparison.cold = fields.Bool(Key::Cold);
  comparison.tailSize = TailSize(fields);
}

// Every fact is there, null when the run could not have it.
void ReadContext(const Fields& fields, SavedContext& context) {
  const auto text = [&](Key key) -> std::optional<std::string> {
    if (const auto value = fields.StringOrNull(key)) return std::string(*value);
    return std::nullopt;
  };
  const auto count = [&](Key key) {
    return fields.Whole(key, 1, kMostWhole, "from 1 to 2^63 - 1");
  };
  context = SavedContext{};
  context.version = text(Key::ProgramVersion);
  context.started = text(Key::Started);
  context.host = text(Key::Host);
  context.system = text(Key::System);
  context.kernel = text(Key::Kernel);
  context.architecture = text(Key::Architecture);
  context.cpuModel = text(Key::CpuModel);
  context.cpus = count(Key::Cpus);
  context.memoryBytes = count(Key::MemoryBytes);
  context.pageSize = count(Key::PageSize);
  context.dataFile = text(Key::DataFile);
  context.fileSystem = text(Key::FsType);
  context.device = text(Key::FsDevice);
  context.options = text(Key::Options);
}

void CheckVersion(const Fields& fields) {
  if (!fields.Has(Key::Version)) return;
  const std::int64_t version = *fields.Whole(Key::Version, 1, kMostWhole, "from 1");
  if (version > report::kFormatVersion)
    fields.Fail(InputFault::NewerFormat, "written in format " + std::to_string(version) +
                                             " by a newer tailbench; this one reads formats 1 to " +
                                             std::to_string(report::kFormatVersion));
}

bool Blank(std::string_view text) { return text.find_first_not_of(" \t\r") == text.npos; }

}  // namespace

SavedLine::SavedLine(std::string name)
    : name_(std::move(name)), parser_(std::make_unique<simdjson::dom::parser>()) {}

SavedLine::~SavedLine() = default;

void SavedLine::Fail(InputFault fault, std::size_t number, const std::string& what) const {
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
  const Fields checked(*this, number, fields);
  CheckVersion(checked);
  if (checked.Flag(Key::Context)) {
    ReadContext(checked, sweep.context);
    return LineKind::Context;
  }
  if (checked.Flag(Key::Summary)) return LineKind::Summary;
  if (checked.Flag(Key::Comparison)) {
    if (checked.Has(Key::Base) || checked.Has(Key::New))
      Fail(InputFault::CompareOutput, number,
           "a line of tailbench compare's output, not of a measuring run; compare and plot read "
           "what --format json writes");
    ReadComparison(checked, comparison);
    return LineKind::Comparison;
  }
  if (checked.Flag(Key::Model)) {
    ReadModel(checked, sweep.model);
    return LineKind::Model;
  }
  if (checked.Flag(Key::Crossover)) {
    ReadCrossover(checked, sweep.crossover);
    return LineKind::Crossover;
  }
  // Lines of other kinds (where a sweep's verdict changes) are not runs.
  if (checked.Flag(Key::Parting) || !checked.Has(Key::Action)) return LineKind::Other;
  ReadRun(checked, number, run);
  return LineKind::Run;
}

}  // namespace saved
