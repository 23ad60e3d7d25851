/*
 * Renders runs, summaries and comparisons as JSON lines, rows of one CSV table, or text for
 * people. The public functions choose by format; JSON and CSV summaries and comparisons draw on
 * the same Figures lists, so the two formats cannot drift apart, while text is composed
 * separately. An empty value in those lists means "not known": JSON turns it into null and CSV
 * leaves the field blank. Nothing here writes to a stream or keeps state between calls; callers
 * get strings back or have them appended to their buffer.
 */
#include "Formats.h"

#include <QString>
#include <array>
#include <cmath>
#include <cstdio>

#include "Escape.h"
#include "FormatVersion.h"
#include "Output.h"
#include "SysUtils.h"

namespace cli {
namespace {

// The columns of the one CSV table; a row leaves empty what is not its own.
enum Column {
  // Each value is an index into both kColumnNames and a CsvRow's fields, so the order here is the
  // order of the CSV columns. kColumns must stay last, since it is the count that sizes both
  // arrays.
  kKind,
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
  kError,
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
  kColumns
};
// Matched to Column by position alone. The size comes from kColumns, so a forgotten name still
// compiles: the names after the gap slip by one column and the last entry is a null pointer, which
// Header cannot turn into a string. A new column needs its name at the same place in both lists.
constexpr std::array<const char*, kColumns> kColumnNames = {"kind",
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
                                                            "error",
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
                                                            "heap_difference_bytes"};

std::string Name(Action action) { return std::string(NameOf(action)); }
const char* Bool(bool value) { return value ? "true" : "false"; }

// An infinity or NaN has no JSON form, so it becomes the empty string, which ends as null in JSON
// and as a blank in CSV.
std::string Number(double value) {
  std::string text;
  if (std::isfinite(value)) AppendNumber(text, value);
  return text;
}
// Callers convert other integer types to std::int64_t first: a std::size_t or a 32-bit integer
// converts equally well to this overload and to the double one, and the call would be ambiguous.
std::string Number(std::int64_t value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}
template <class T>
std::string Number(const std::optional<T>& value) {
  return value ? Number(*value) : std::string();
}

// A JSON line's start: the format's version, which every line carries.
std::string Opened() {
  // The object is left open with one member already in it, so whatever follows starts with a comma
  // and the caller adds the closing brace.
  return "{\"" + std::string(kFormatVersionKey) + "\":" + std::to_string(kFormatVersion);
}

// A JSON object built a member at a time.
class JsonObject {
 public:
  // The value is copied unquoted, so it must already be valid JSON, such as a number or true. An
  // empty one becomes null; a text that is truly empty has to go through String, which quotes it
  // first and so never hands over an empty value.
  JsonObject& Raw(const char* key, std::string_view value) {
    text_ += ",\"";
    text_ += key;
    text_ += "\":";
    text_ += value.empty() ? std::string_view("null") : value;
    return *this;
  }
  JsonObject& String(const char* key, std::string_view value) {
    std::string quoted;
    AppendJsonString(quoted, value);
    return Raw(key, quoted);
  }
  std::string Line() { return text_ + "}\n"; }

 private:
  std::string text_ = Opened();
};

// A CSV row of the one table.
class CsvRow {
 public:
  explicit CsvRow(const char* kind) { fields_[kKind] = kind; }
  // Takes the value as it is, so it suits numbers, booleans and fixed names. Free text, which may
  // hold a comma, a quote or a line break, goes through Text.
  CsvRow& Set(Column column, std::string value) {
    fields_[column] = std::move(value);
    return *this;
  }
  CsvRow& Text(Column column, std::string_view value) {
    std::string field;
    AppendCsvField(field, value);
    return Set(column, std::move(field));
  }
  std::string Line() const {
    std::string line;
    // Every column is written, set or not, so each row has the same number of commas as the
    // header, whatever its kind.
    for (std::size_t i = 0; i < fields_.size(); ++i) line += (i ? "," : "") + fields_[i];
    return line + "\r\n";
  }

 private:
  std::array<std::string, kColumns> fields_;
};

// Appends straight to the caller's buffer instead of building a JsonObject, so no temporary string
// is made for each member. The keys are therefore spelled out here and must be kept equal to the
// names in kColumnNames by hand.
void AppendJsonRun(std::string& out, const Run& run) {
  out += Opened();
  out += ",\"action\":\"";
  out += NameOf(run.action);
  out += "\",\"run\":";
  AppendNumber(out, std::int64_t{run.run});
  out += ",\"runs\":";
  // A count of 0 stands for a total that is not known and is written as null; CsvRun leaves the
  // field blank for the same case.
  if (run.runs > 0) {
    AppendNumber(out, std::int64_t{run.runs});
  } else {
    out += "null";
  }
  out += ",\"round\":";
  AppendNumber(out, std::int64_t{run.round});
  out += run.warmup ? ",\"warmup\":true,\"ok\":" : ",\"warmup\":false,\"ok\":";
  out += Bool(run.ok);
  out += ",\"time_text\":";
  AppendJsonString(out, run.timeText);
  out += ",\"heap_text\":";
  // A missing heap text is null, while one that is present but empty stays a JSON string. CsvRun
  // passes an empty text in both cases, so CSV cannot tell them apart.
  if (run.heapText) {
    AppendJsonString(out, *run.heapText);
  } else {
    out += "null";
  }
  const auto number = [&](const char* key, const auto& value) {
    out += key;
    if (value) {
      AppendNumber(out, std::int64_t{*value});
    } else {
      out += "null";
    }
  };
  number(",\"elapsed_us\":", run.elapsedUs);
  number(",\"heap_growth_bytes\":", run.heapGrowth);
  out += ",\"cold\":";
  out += Bool(run.cold);
  out += ",\"data_file\":";
  AppendJsonString(out, run.dataFile);
  number(",\"file_size\":", run.fileSize);
  out += ",\"error\":";
  if (run.error.empty()) {
    out += "null";
  } else {
    AppendJsonString(out, run.error);
  }
  out += "}\n";
}

std::string CsvRun(const Run& run) {
  CsvRow row("run");
  row.Set(kAction, Name(run.action))
      .Set(kRun, Number(std::int64_t{run.run}))
      .Set(kRuns, run.runs > 0 ? Number(std::int64_t{run.runs}) : "")
      .Set(kRound, Number(std::int64_t{run.round}))
      .Set(kWarmup, Bool(run.warmup))
      .Set(kOk, Bool(run.ok))
      .Text(kTimeText, run.timeText)
      .Text(kHeapText, run.heapText.value_or(""))
      .Set(kElapsedUs, Number(run.elapsedUs))
      .Set(kHeapGrowthBytes, run.heapGrowth ? Number(std::int64_t{*run.heapGrowth}) : "")
      .Set(kCold, Bool(run.cold))
      .Text(kDataFile, run.dataFile)
      .Set(kFileSize, Number(run.fileSize))
      .Text(kError, run.error);
  return row.Line();
}

// The heap growth when it was the same in every completed run.
std::optional<std::int64_t> SameHeap(const TallySummary& summary) {
  // Comparing the lowest and highest growth is enough to know that all are equal. The test is on
  // exact bytes, stricter than TextSummary's, which compares rounded kilobytes: with 1,089,536 and
  // 1,089,600 bytes the text can say "in every run" while JSON gives null.
  if (!summary.minHeap || summary.minHeap != summary.maxHeap) return std::nullopt;
  return *summary.minHeap;
}

// The figures of a summary, by the names JSON and CSV share.
struct SummaryFigure {
  Column column;
  std::string value;
};
std::vector<SummaryFigure> Figures(const TallySummary& summary) {
  const stats::Spread& s = summary.spread;
  // With no timed run the spread holds no measurements, so its figures are left empty rather than
  // shown as times of 0. The counts are still written, since 0 is a true answer for them.
  const bool any = s.n > 0;
  const auto figure = [&](double value) { return any ? Number(value) : std::string(); };
  return {
      {kRuns, Number(static_cast<std::int64_t>(summary.runs))},
      {kOkRuns, Number(static_cast<std::int64_t>(summary.okRuns))},
      {kWarmupRuns, Number(std::int64_t{summary.warmupRuns})},
      {kMinUs, figure(s.min)},
      {kMedianUs, figure(s.median)},
      {kMeanUs, figure(s.mean)},
      {kMaxUs, figure(s.max)},
      {kStddevUs, figure(s.stddev)},
      {kP90Us, figure(s.p90)},
      {kP99Us, figure(s.p99)},
      {kOutliersMild, Number(static_cast<std::int64_t>(summary.outliers.mild))},
      {kOutliersSevere, Number(static_cast<std::int64_t>(summary.outliers.severe))},
      {kFirstRunUs, Number(summary.firstApartUs)},
      {kHeapGrowthBytes, Number(SameHeap(summary))},
  };
}

const char* VerdictKey(stats::Verdict verdict) {
  switch (verdict) {
    case stats::Verdict::AFaster:
      return "a_faster";
    case stats::Verdict::BFaster:
      return "b_faster";
    case stats::Verdict::NoDifference:
      break;
  }
  return "no_difference";
}

const char* Method(const TallyComparison& comparison) {
  return comparison.paired ? "paired" : "unpaired";
}

struct ComparisonFigure {
  Column column;
  std::string value;
  // Tells JSON to quote the value. Numbers and booleans leave it false and are written bare; CSV
  // ignores it, because none of these texts needs quoting there.
  bool text = false;
};
std::vector<ComparisonFigure> Figures(const TallyComparison& c) {
  const stats::Comparison& r = c.result;
  return {
      {kAction, Name(c.a), true},
      {kB, Name(c.b), true},
      {kRuns, Number(static_cast<std::int64_t>(r.n))},
      {kMethod, Method(c), true},
      {kRatio, Number(r.ratio)},
      {kCiLow, Number(r.ciLow)},
      {kCiHigh, Number(r.ciHigh)},
      {kConfidence, Number(c.confidence)},
      {kPValue, Number(r.pValue)},
      {kVerdict, VerdictKey(r.verdict), true},
      {kHeapDifferenceBytes, Number(c.heapDifference)},
      {kCold, Bool(c.cold)},
  };
}

// The JSON key of a column shared with CSV, where they differ.
const char* JsonKey(Column column) {
  // A comparison names its two actions a and b and its count n, but in CSV it shares the action
  // and runs columns with the other rows. Summaries do not use this mapping: their JSON keeps
  // "action" and "runs".
  if (column == kRuns) return "n";
  if (column == kAction) return "a";
  return kColumnNames[column];
}

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Grouped(double value, const std::string& separator, const char* picture = "#,##0") {
  return Q(rtl::FormatFloat(picture, value, separator));
}
// The result is rounded to whole units of 1024 bytes: 1,089,536 / 1024 gives "1,064 kbyte" with a
// comma as separator. Callers compare these strings to decide whether two figures look the same to
// a reader.
QString Kibibytes(std::int64_t bytes, const std::string& separator) {
  return Grouped(static_cast<double>(bytes) / 1024.0, separator, "#,##0 kbyte");
}

// stream  1000 runs  min 168  median 189  p90 250  p99 400  max 11,118  mean 219 ± 30 µs  2
// outliers  heap 1,064 kbyte in every run
std::string TextSummary(const TallySummary& summary, const std::string& separator) {
  const stats::Spread& s = summary.spread;
  // The width of -6 pads a shorter name on the right, so the run counts of successive lines start
  // in the same column.
  QString line = QStringLiteral("%1  %2 runs").arg(Q(Name(summary.action)), -6).arg(summary.runs);
  if (summary.warmupRuns > 0) line += QStringLiteral(" + %1 warm-up").arg(summary.warmupRuns);
  if (summary.okRuns < summary.runs) line += QStringLiteral(", %1 completed").arg(summary.okRuns);
  if (summary.firstApartUs) {
    line += QStringLiteral("  first %1 µs, then").arg(Grouped(*summary.firstApartUs, separator));
  }
  // A spread with runs in it must come with both minHeap and maxHeap set, because they are
  // dereferenced below without a check.
  if (s.n > 0) {
    const auto g = [&](double v) { return Grouped(v, separator); };
    line += QStringLiteral("  min %1  median %2  p90 %3  p99 %4  max %5  mean %6 ± %7 µs")
                .arg(g(s.min), g(s.median), g(s.p90), g(s.p99), g(s.max), g(s.mean), g(s.stddev));
    const std::size_t outliers = summary.outliers.Total();
    if (outliers == 0) {
      line += QStringLiteral("  no outliers");
    } else {
      line += QStringLiteral("  %1 outlier%2").arg(outliers).arg(outliers == 1 ? "" : "s");
      if (summary.outliers.severe > 0)
        line += QStringLiteral(" (%1 severe)").arg(summary.outliers.severe);
    }
    // The figure as the window shows it: a few bytes of allocator slack that
    // come and go do not change it.
    const QString least = Kibibytes(*summary.minHeap, separator);
    const QString most = Kibibytes(*summary.maxHeap, separator);
    if (least == most) {
      line += QStringLiteral("  heap %1 in every run").arg(least);
    } else {
      line += QStringLiteral("  heap %1 to %2, not the same in every run").arg(least, most);
    }
  }
  // The test for runs above 0 matters: with no runs both counts are 0, and the equality alone
  // would call the summary cold.
  if (summary.runs > 0 && summary.coldRuns == summary.runs) line += QStringLiteral("  cold");
  return line.toStdString() + "\n";
}

QString Ratio(double value, int decimals) { return QString::number(value, 'f', decimals); }

// record took 1.03× as long as stream (95% CI 1.01–1.05, p 0.002, 200 rounds): stream is faster;
// ...
std::string TextComparison(const TallyComparison& c, const std::string& separator) {
  const stats::Comparison& r = c.result;
  // Two decimals, or three where two would show the interval's ends as one.
  const int decimals = r.ciHigh - r.ciLow < 0.02 ? 3 : 2;
  const QString a = Q(Name(c.a)), b = Q(Name(c.b));
  // The call with three strings fills %1 to %3 in one step, and the two calls after it fill %4 and
  // %5. The p-value keeps two significant digits, so 0.00213 shows as 0.0021.
  const QString interval =
      QStringLiteral("CI %1–%2, p %3, %4 %5")
          .arg(Ratio(r.ciLow, decimals), Ratio(r.ciHigh, decimals),
               QString::number(r.pValue, 'g', 2))
          .arg(r.n)
          .arg(c.paired ? QStringLiteral("rounds") : QStringLiteral("runs each, grouped"));
  // Rounded, not cut off, because the product can fall just below a whole number: 0.29 * 100 in
  // doubles is slightly under 29, and a plain cast would give 28.
  const int percent = static_cast<int>(std::lround(c.confidence * 100));
  // The ratio is b's time over a's, so b is the subject: 1.03 says that b took 3% longer, which
  // goes with the verdict AFaster.
  QString line = QStringLiteral("%1 took %2× as long as %3").arg(b, Ratio(r.ratio, decimals), a);
  if (r.verdict == stats::Verdict::NoDifference) {
    line += QStringLiteral(": no difference at %1% (%2)").arg(percent).arg(interval);
  } else {
    line += QStringLiteral(" (%1% %2): %3 is faster")
                .arg(percent)
                .arg(interval, r.verdict == stats::Verdict::AFaster ? a : b);
  }
  if (c.heapDifference) {
    const std::int64_t d = *c.heapDifference;
    // The size is formatted without its sign, which chooses "more" or "less" afterwards. A
    // difference that rounds to "0 kbyte" counts as none: 300 bytes is about 0.29 and reads as the
    // same, while -2048 reads as 2 kbyte less.
    if (Kibibytes(d < 0 ? -d : d, separator) == Kibibytes(0, separator)) {
      line += QStringLiteral("; the heap grew the same in both");
    } else {
      line += QStringLiteral("; %1's heap grew %2 %3 than %4's")
                  .arg(b, Kibibytes(d < 0 ? -d : d, separator),
                       d > 0 ? QStringLiteral("more") : QStringLiteral("less"), a);
    }
  }
  return line.toStdString() + "\n";
}

}  // namespace

std::string Header(Format format) {
  // Only CSV has a header; the other formats get an empty string, which a caller can write without
  // a special case.
  if (format != Format::Csv) return "";
  std::string header;
  for (const char* name : kColumnNames) header += (header.empty() ? "" : ",") + std::string(name);
  return header + "\r\n";
}

// The separator and runDigits affect text alone. JSON and CSV numbers are never grouped, so that
// programs can parse them.
void AppendRun(std::string& out, Format format, const Run& run, const std::string& separator,
               int runDigits) {
  switch (format) {
    case Format::Json:
      AppendJsonRun(out, run);
      return;
    case Format::Csv:
      out += CsvRun(run);
      return;
    case Format::Text:
      break;
  }
  out += TextLine(run, separator, runDigits);
}

std::string SummaryLine(Format format, const TallySummary& summary, const std::string& separator) {
  switch (format) {
    case Format::Json: {
      JsonObject object;
      // The member "summary":true is what sets this line apart from a run's line, which also has
      // an action; a comparison is marked in the same way by "comparison":true.
      object.String("action", Name(summary.action)).Raw("summary", "true");
      for (const auto& [column, value] : Figures(summary)) object.Raw(kColumnNames[column], value);
      return object.Line();
    }
    case Format::Csv: {
      CsvRow row("summary");
      row.Set(kAction, Name(summary.action));
      for (auto& [column, value] : Figures(summary)) row.Set(column, value);
      return row.Line();
    }
    case Format::Text:
      break;
  }
  return TextSummary(summary, separator);
}

std::string ComparisonLine(Format format, const TallyComparison& comparison,
                           const std::string& separator) {
  switch (format) {
    case Format::Json: {
      JsonObject object;
      object.Raw("comparison", "true");
      for (const auto& [column, value, text] : Figures(comparison)) {
        if (text) {
          object.String(JsonKey(column), value);
        } else {
          object.Raw(JsonKey(column), value);
        }
      }
      // The sentence that text output would show is carried along as a member. It is the only part
      // of the JSON line that the separator reaches.
      std::string text = TextComparison(comparison, separator);
      text.pop_back();  // the line's end
      object.String("text", text);
      return object.Line();
    }
    case Format::Csv: {
      CsvRow row("comparison");
      for (auto& [column, value, text] : Figures(comparison)) row.Set(column, value);
      return row.Line();
    }
    case Format::Text:
      break;
  }
  return TextComparison(comparison, separator);
}

// Flags and names are gathered over all summaries first, so each note appears at most once however
// many actions it concerns. The result is empty when there is nothing to say.
std::string TextNotes(const std::vector<TallySummary>& summaries) {
  std::string notes;
  bool firstApart = false, warmedUp = false;
  QStringList many;
  for (const TallySummary& summary : summaries) {
    firstApart = firstApart || summary.firstApartUs;
    warmedUp = warmedUp || summary.warmupRuns > 0;
    if (ManyOutliers(summary)) {
      // The share is given out of spread.n, the runs that the figures were computed from, not out
      // of all runs started. Two such actions are joined into one warning, as in "40 of 200 stream
      // runs and 35 of 200 record runs".
      many << QStringLiteral("%1 of %2 %3 runs")
                  .arg(summary.outliers.Total())
                  .arg(summary.spread.n)
                  .arg(Q(Name(summary.action)));
    }
  }
  if (firstApart) notes += "The first run paid for fresh memory; --warmup 1 leaves it out.\n";
  if (!many.isEmpty()) {
    notes += QStringLiteral(
                 "Warning: %1 were outliers by Tukey's fences: other work disturbed "
                 "the runs, so the figures may not hold.\n")
                 .arg(many.join(QStringLiteral(" and ")))
                 .toStdString();
  }
  return notes;
}

}  // namespace cli
