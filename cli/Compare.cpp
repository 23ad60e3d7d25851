#include "Compare.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <map>

#include "CommandLine.h"
#include "Output.h"
#include "Subcommands.h"
#include "SysUtils.h"

namespace cli {
namespace {

// The measured runs of one action and kind in one output.
struct Sample {
  std::vector<double> times;
  std::vector<std::int64_t> heaps;
};

struct Samples {
  std::vector<std::string> actions;  // in order of first appearance
  std::map<std::pair<std::string, bool>, Sample> byKind;
};

Samples Measured(const SavedOutput& output) {
  Samples samples;
  for (const SavedRun& run : output.runs) {
    if (run.action == "make" || run.warmup) continue;
    if (std::find(samples.actions.begin(), samples.actions.end(), run.action) ==
        samples.actions.end())
      samples.actions.push_back(run.action);
    Sample& sample = samples.byKind[{run.action, run.cold}];
    if (!run.ok) continue;
    sample.times.push_back(*run.elapsedUs);
    if (run.heapGrowth) sample.heaps.push_back(*run.heapGrowth);
  }
  return samples;
}

std::optional<std::int64_t> Median(std::vector<std::int64_t> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* KindName(bool cold) { return cold ? "cold" : "warm"; }

const Sample& Enough(const Samples& samples, const std::string& action, bool cold,
                     const SavedOutput& output) {
  const Sample& sample = samples.byKind.at({action, cold});
  if (sample.times.size() < kLeastRunsToCompare) {
    throw InputError(output.path + ": " + action + " (" + KindName(cold) + ") has " +
                     std::to_string(sample.times.size()) +
                     " ok runs; a comparison needs at least " +
                     std::to_string(kLeastRunsToCompare));
  }
  return sample;
}

ActionComparison CompareKind(const std::string& action, bool cold, const Sample& base,
                             const Sample& next) {
  ActionComparison comparison;
  comparison.action = action;
  comparison.cold = cold;
  comparison.baseRuns = base.times.size();
  comparison.newRuns = next.times.size();
  comparison.baseMedianUs = stats::Describe(base.times).median;
  comparison.newMedianUs = stats::Describe(next.times).median;
  comparison.baseHeap = Median(base.heaps);
  comparison.newHeap = Median(next.heaps);
  comparison.result = stats::CompareUnpaired(base.times, next.times);
  return comparison;
}

}  // namespace

std::vector<ActionComparison> CompareOutputs(const SavedOutput& base, const SavedOutput& next) {
  const Samples baseSamples = Measured(base), nextSamples = Measured(next);
  std::vector<ActionComparison> comparisons;
  bool anyInCommon = false;
  for (const std::string& action : baseSamples.actions) {
    const auto in = [&](const Samples& s, bool cold) { return s.byKind.count({action, cold}) > 0; };
    if (!in(nextSamples, false) && !in(nextSamples, true)) continue;
    anyInCommon = true;
    bool compared = false;
    for (const bool cold : {false, true}) {
      if (!in(baseSamples, cold) || !in(nextSamples, cold)) continue;
      compared = true;
      comparisons.push_back(CompareKind(action, cold, Enough(baseSamples, action, cold, base),
                                        Enough(nextSamples, action, cold, next)));
    }
    if (!compared) {
      const bool baseCold = in(baseSamples, true);
      throw InputError(action + ": " + base.path + " has only " + KindName(baseCold) +
                       " runs and " + next.path + " only " + KindName(!baseCold) +
                       " ones; warm runs are compared with warm, cold with cold");
    }
  }
  if (!anyInCommon)
    throw InputError(base.path + " and " + next.path + " have no read action in common");
  return comparisons;
}

std::string VerdictText(std::optional<stats::Verdict> verdict) {
  if (!verdict) return "too few runs for a 95% interval";
  switch (*verdict) {
    case stats::Verdict::BFaster:
      return "NEW is faster";
    case stats::Verdict::AFaster:
      return "NEW is slower";
    case stats::Verdict::NoDifference:
      break;
  }
  return "no difference at 95%";
}

namespace {

QString Ratio(double value) { return QString::number(value, 'f', 3); }

QString Microseconds(double value, const std::string& separator) {
  return QString::fromStdString(rtl::FormatFloat("#,##0 µs", value, separator));
}

QString SignedBytes(std::int64_t value, const std::string& separator) {
  const QString magnitude = QString::fromStdString(
      rtl::FormatFloat("#,##0 bytes", static_cast<double>(value < 0 ? -value : value), separator));
  return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude;
}

// stream warm: NEW took 0.642× as long as BASE (95% CI 0.631–0.655): NEW is faster
//   BASE 200 runs, median 189 µs; NEW 200 runs, median 121 µs; heap +0 bytes
std::string TextOf(const ActionComparison& c, const std::string& separator) {
  const stats::Comparison& r = c.result;
  const QString interval =
      r.interval
          ? QStringLiteral("95% CI %1–%2, ").arg(Ratio(r.interval->low), Ratio(r.interval->high))
          : QString();
  QString text = QStringLiteral("%1 %2: NEW took %3× as long as BASE (%4p %5): %6\n")
                     .arg(QString::fromStdString(c.action), QLatin1String(KindName(c.cold)),
                          Ratio(r.ratio), interval, QString::number(r.pValue, 'g', 2),
                          QString::fromStdString(VerdictText(r.verdict)));
  text += QStringLiteral("  BASE %1 runs, median %2; NEW %3 runs, median %4")
              .arg(c.baseRuns)
              .arg(Microseconds(c.baseMedianUs, separator))
              .arg(c.newRuns)
              .arg(Microseconds(c.newMedianUs, separator));
  if (c.baseHeap && c.newHeap)
    text += QStringLiteral("; heap %1").arg(SignedBytes(*c.newHeap - *c.baseHeap, separator));
  return text.toStdString() + "\n";
}

QJsonValue JsonOf(const std::optional<std::int64_t>& value) {
  return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

std::string JsonOf(const ActionComparison& c, const SavedOutput& base, const SavedOutput& next) {
  const stats::Comparison& r = c.result;
  const QJsonObject object{
      {"comparison", true},
      {"action", QString::fromStdString(c.action)},
      {"cold", c.cold},
      {"base", QFile::decodeName(QByteArray::fromStdString(base.path))},
      {"new", QFile::decodeName(QByteArray::fromStdString(next.path))},
      {"base_runs", static_cast<qint64>(c.baseRuns)},
      {"new_runs", static_cast<qint64>(c.newRuns)},
      {"base_median_us", c.baseMedianUs},
      {"new_median_us", c.newMedianUs},
      {"ratio", r.ratio},
      {"ci_low", r.interval ? QJsonValue(r.interval->low) : QJsonValue(QJsonValue::Null)},
      {"ci_high", r.interval ? QJsonValue(r.interval->high) : QJsonValue(QJsonValue::Null)},
      {"p_value", r.pValue},
      {"verdict", r.verdict ? QJsonValue(QString::fromStdString(VerdictText(r.verdict)))
                            : QJsonValue(QJsonValue::Null)},
      {"n_needed", static_cast<qint64>(r.needed)},
      {"heap_difference_bytes",
       c.baseHeap && c.newHeap ? JsonOf(*c.newHeap - *c.baseHeap) : JsonOf(std::nullopt)},
  };
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

QString CompareHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nReads two outputs of tailbench --format json (warm-up runs left out) and, for\n"
             "each read action in both, warm with warm and cold with cold, says how long NEW\n"
             "took against BASE: the Hodges-Lehmann estimate of the ratio with its 95%\n"
             "Mann-Whitney interval, the verdict (\"NEW is faster\", \"NEW is slower\" or\n"
             "\"no difference at 95%\") and the difference of the median heap growth.\n"
             "Each action needs at least 5 ok runs in each file.\n"
             "Exit status: 0 compared, 1 the output could not be written, 2 a usage error or\n"
             "input that cannot be compared.\n");
}

}  // namespace

int CompareMain(int argc, char** argv) {
  const QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Compares the runs of two saved outputs: is NEW faster than BASE?"));
  const QCommandLineOption format(QStringLiteral("format"),
                                  QStringLiteral("text (default) or json (a JSON object a line)."),
                                  QStringLiteral("format"), QStringLiteral("text"));
  parser.addOption(format);
  parser.addPositionalArgument(QStringLiteral("BASE.json"),
                               QStringLiteral("The runs compared with (tailbench --format json)."));
  parser.addPositionalArgument(QStringLiteral("NEW.json"), QStringLiteral("The runs compared."));
  const std::optional<int> done = ParseSubcommand(parser, "compare", argc, argv, CompareHelp);
  if (done) return *done;
  const QString formatName = parser.value(format);
  if (formatName != QLatin1String("text") && formatName != QLatin1String("json"))
    return UsageError("compare",
                      "unknown --format " + formatName.toStdString() + " (text or json)");
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("compare", "needs two files, BASE.json and NEW.json");
  try {
    const SavedOutput base = ReadSavedOutput(LocalPath(files[0]));
    const SavedOutput next = ReadSavedOutput(LocalPath(files[1]));
    const std::vector<ActionComparison> comparisons = CompareOutputs(base, next);
    std::string text;
    const std::string separator = GroupSeparator();
    for (const ActionComparison& c : comparisons)
      text += formatName == QLatin1String("json") ? JsonOf(c, base, next) : TextOf(c, separator);
    return WriteOutput(text);
  } catch (const InputError& error) {
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
