/*
 * Compares two saved outputs, BASE and NEW, and says for each read action, warm and cold apart,
 * which was faster. CompareMain parses the command line and has both inputs read into SavedGroups,
 * which sort runs into groups by action and kind. CompareGroups then pairs the groups and yields
 * either a statistical result or a reason for skipping. Results go to standard output as text or
 * JSON, and notes to standard error. The times must be sorted before medians and ratios are taken,
 * and BASE is a and NEW is b throughout.
 */
#include "Compare.h"

#include <sys/stat.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

#include "CommandLine.h"
#include "Escape.h"
#include "FormatVersion.h"
#include "Output.h"
#include "Subcommands.h"
#include "SysUtils.h"

namespace cli {

// Files one saved run under its action and kind. Groups stand in the order their first run was
// met, which is also the order of the report.
void SavedGroups::Run(const SavedRun& run) {
  if (run.action == "make") return;
  const auto same = [&](const RunGroup& group) {
    return group.cold == run.cold && group.action == run.action;
  };
  auto group = std::find_if(groups.begin(), groups.end(), same);
  if (group == groups.end()) {
    groups.push_back({std::string(run.action), run.cold, {}, {}, 0, std::nullopt});
    // push_back may move the vector's elements, so the iterator is taken anew.
    group = groups.end() - 1;
  }
  // Done before the run's outcome is looked at, so failed and warm-up runs count here too.
  // manyFileSizes stays set once two sizes that follow each other differ; fileSize is the last one
  // seen.
  if (run.fileSize) {
    if (fileSize && *fileSize != *run.fileSize) manyFileSizes = true;
    fileSize = run.fileSize;
  }
  // A failed run is counted and nothing more, so elapsedUs is read from ok runs alone, which must
  // carry it.
  if (!run.ok) {
    ++group->failedRuns;
  } else if (run.warmup) {
    if (keepWarmup_) group->warmupUs.push_back(*run.elapsedUs);
  } else {
    group->measuredUs.push_back(*run.elapsedUs);
    // The first growth is compared with itself and so becomes the least. Growths of 300, 100 and
    // 200 leave 100; warm-up and failed runs never get here.
    if (run.heapGrowth)
      group->leastHeap = std::min(group->leastHeap.value_or(*run.heapGrowth), *run.heapGrowth);
  }
}

void SavedGroups::Comparison(const SavedComparison& comparison) {
  comparisons.push_back(comparison);
}

SavedGroups ReadGroups(const std::string& path, bool keepWarmup) {
  SavedGroups groups(path, keepWarmup);
  ReadSavedRuns(path, groups);
  return groups;
}

namespace {

const char* KindName(bool cold) { return cold ? "cold" : "warm"; }

// Matches on action and kind, the same key SavedGroups::Run groups by. The pointer leads into the
// vector and holds as long as no group is added.
RunGroup* Find(std::vector<RunGroup>& groups, const RunGroup& like) {
  for (RunGroup& group : groups)
    if (group.action == like.action && group.cold == like.cold) return &group;
  return nullptr;
}

// Sorts Times; the times above 0, which a ratio of logarithms can take.
std::span<double> Positive(std::vector<double>& times) {
  // ReadSorted has sorted the times already, on its own thread for one of two files, so this is
  // usually one pass over them; groups from elsewhere are sorted here.
  if (!std::is_sorted(times.begin(), times.end())) std::sort(times.begin(), times.end());
  // upper_bound passes over zeros as well: of 0, 0, 3 and 5 the span holds 3 and 5. It views the
  // caller's vector, which must not change while the span is in use.
  const auto first = std::upper_bound(times.begin(), times.end(), 0.0);
  return {first, times.end()};
}

double Median(const std::vector<double>& sorted) {
  return sorted.empty() ? 0 : stats::Percentile(sorted, 50);
}

// Compares one kind found on both sides. When either has too few times above 0 it records that in
// skipped itself and returns nothing, so the caller has nothing to add.
std::optional<ActionComparison> CompareKind(RunGroup& base, RunGroup& next,
                                            std::vector<SkippedKind>& skipped) {
  const std::span<double> basePositive = Positive(base.measuredUs);
  const std::span<double> newPositive = Positive(next.measuredUs);
  // The limit applies to the times above 0, not to all ok runs: with the 5 the help names, 6 runs
  // of which 2 took 0 µs leave 4, and the kind is skipped.
  if (basePositive.size() < kLeastRunsToCompare || newPositive.size() < kLeastRunsToCompare) {
    skipped.push_back({base.action, base.cold, SkippedKind::Reason::TooFewRuns, basePositive.size(),
                       newPositive.size()});
    return std::nullopt;
  }
  ActionComparison c;
  c.action = base.action;
  c.cold = base.cold;
  c.baseRuns = base.measuredUs.size();
  c.newRuns = next.measuredUs.size();
  c.baseZeroRuns = c.baseRuns - basePositive.size();
  c.newZeroRuns = c.newRuns - newPositive.size();
  // The medians take in the zero runs, unlike the ratio. They rely on Positive having sorted both
  // vectors above.
  c.baseMedianUs = Median(base.measuredUs);
  c.newMedianUs = Median(next.measuredUs);
  // NEW less BASE, so a positive value means NEW's heap grew more. The subtraction is done in 64
  // bits, and the field stays empty unless both sides have a growth.
  if (base.leastHeap && next.leastHeap)
    c.heapDifference = std::int64_t{*next.leastHeap} - *base.leastHeap;
  c.result = stats::CompareUnpairedSorted(basePositive, newPositive);
  return c;
}

}  // namespace

// Takes its groups as non-const because comparing may sort their times in place. The results
// follow BASE's order.
Comparisons CompareGroups(SavedGroups& base, SavedGroups& next) {
  Comparisons result;
  for (RunGroup& group : base.groups) {
    RunGroup* other = Find(next.groups, group);
    if (!other) {
      // This count includes runs of 0 µs, unlike the one for too few runs; SkippedText prints no
      // count for this reason.
      result.skipped.push_back(
          {group.action, group.cold, SkippedKind::Reason::OnlyInBase, group.measuredUs.size(), 0});
    } else if (auto compared = CompareKind(group, *other, result.skipped)) {
      result.compared.push_back(std::move(*compared));
    }
  }
  // Kinds in both inputs were dealt with above, so this pass adds just those BASE lacks, and no
  // kind is reported twice.
  for (const RunGroup& group : next.groups) {
    if (!Find(base.groups, group))
      result.skipped.push_back(
          {group.action, group.cold, SkippedKind::Reason::OnlyInNew, 0, group.measuredUs.size()});
  }
  return result;
}

// For example "stream cold: skipped, only BASE has cold stream runs". Too few runs is the one
// reason that leaves the switch, for the longer text with both counts.
std::string SkippedText(const SkippedKind& s, const std::string& separator) {
  std::string text = s.action + " " + KindName(s.cold) + ": skipped, ";
  switch (s.reason) {
    case SkippedKind::Reason::OnlyInBase:
      return text + "only BASE has " + KindName(s.cold) + " " + s.action + " runs";
    case SkippedKind::Reason::OnlyInNew:
      return text + "only NEW has " + KindName(s.cold) + " " + s.action + " runs";
    case SkippedKind::Reason::TooFewRuns:
      break;
  }
  return text + "BASE has " +
         rtl::FormatFloat("#,##0", static_cast<double>(s.baseRuns), separator) +
         " ok runs and NEW " +
         rtl::FormatFloat("#,##0", static_cast<double>(s.newRuns), separator) +
         " (not counting any of 0 µs); a comparison needs at least " +
         std::to_string(kLeastRunsToCompare) + " on each side";
}

// A is BASE and B is NEW, the order CompareKind passes them in; swapping them there would turn
// every verdict round.
std::string VerdictText(stats::Verdict verdict) {
  switch (verdict) {
    case stats::Verdict::BFaster:
      return "NEW is faster";
    case stats::Verdict::AFaster:
      return "NEW is slower";
    case stats::Verdict::NoDifference:
      break;
  }
  return "no difference at 95%";
}

// The JSON keeps the a and b names, where the text for people says NEW and BASE.
const char* VerdictToken(stats::Verdict verdict) {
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

std::string RatioText(double ratio, const std::string& separator) {
  char text[32];
  // Three forms keep the text short: 1234.6 becomes a grouped whole number, 0.642 keeps three
  // decimals, and 0.0004 becomes 4.00e-04. Without the upper bound on the plain form, a huge ratio
  // would need more digits than the buffer holds.
  if (ratio >= 1000 && ratio < 1e15) return rtl::FormatFloat("#,##0", ratio, separator);
  const bool plain = ratio >= 0.001 && ratio < 1000;
  const auto end =
      plain ? std::to_chars(text, text + sizeof text, ratio, std::chars_format::fixed, 3)
            : std::to_chars(text, text + sizeof text, ratio, std::chars_format::scientific, 2);
  // to_chars writes no ending NUL, so the string's end comes from the pointer it returns.
  return std::string(text, end.ptr);
}

namespace {

std::string Grouped(std::size_t count, const std::string& separator) {
  return rtl::FormatFloat("#,##0", static_cast<double>(count), separator);
}

// Whole microseconds, as runs show them, but for times too short for that.
std::string Microseconds(double value, const std::string& separator) {
  // 189.4 shows as 189 µs, but 0.25 as 0.250 µs, where whole numbers would show 0.
  if (value >= 10) return rtl::FormatFloat("#,##0 µs", value, separator);
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3);
  return std::string(text, end.ptr) + " µs";
}

// The least p-value a double shows in two digits; below it, only its bound.
std::string PValueText(double p) {
  // Also catches a p-value that has underflowed to 0, which would otherwise be printed as an exact
  // zero.
  if (p < 1e-300) return "p < 1e-300";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, p, std::chars_format::general, 2);
  return "p " + std::string(text, end.ptr);
}

std::string SignedBytes(std::int64_t value, const std::string& separator) {
  // The sign is put on by hand so that growth shows a plus: -2048 gives "-" and the grouped 2048,
  // and 0 gives "+0 bytes".
  const std::string magnitude =
      rtl::FormatFloat("#,##0 bytes", std::fabs(static_cast<double>(value)), separator);
  return (value < 0 ? "-" : "+") + magnitude;
}

// stream warm: NEW took 0.642× as long as BASE (95% CI 0.631–0.655, p 1e-05): NEW is faster
std::string Sentence(const ActionComparison& c, const std::string& separator) {
  // Both output forms use this sentence, the JSON in its text field, so they cannot word a result
  // differently.
  const stats::Comparison& r = c.result;
  return c.action + " " + KindName(c.cold) + ": NEW took " + RatioText(r.ratio, separator) +
         "× as long as BASE (95% CI " + RatioText(r.ciLow, separator) + "–" +
         RatioText(r.ciHigh, separator) + ", " + PValueText(r.pValue) +
         "): " + VerdictText(r.verdict);
}

//   BASE 200 runs, median 189 µs; NEW 200 runs, median 121 µs; heap +0 bytes
std::string TextOf(const ActionComparison& c, const std::string& separator) {
  std::string text = Sentence(c, separator) + "\n  BASE " + Grouped(c.baseRuns, separator) +
                     " runs, median " + Microseconds(c.baseMedianUs, separator) + "; NEW " +
                     Grouped(c.newRuns, separator) + " runs, median " +
                     Microseconds(c.newMedianUs, separator);
  if (c.heapDifference) text += "; heap " + SignedBytes(*c.heapDifference, separator);
  return text + "\n";
}

// The fields of a measuring run's own comparison line, with BASE as a and NEW as b.
std::string JsonOf(const ActionComparison& c, const SavedGroups& base, const SavedGroups& next,
                   const std::string& separator) {
  const stats::Comparison& r = c.result;
  std::string line = "{\"" + std::string(kFormatVersionKey) + "\":";
  AppendNumber(line, std::int64_t{kFormatVersion});
  // Both helpers start with a comma, so the format version has to be written before they are first
  // used.
  const auto text = [&](const char* key, std::string_view value) {
    line += std::string(",\"") + key + "\":";
    AppendJsonString(line, value);
  };
  // The value keeps its own type on the way to AppendNumber: counts go as 64-bit integers, ratios
  // and medians as doubles.
  const auto number = [&](const char* key, auto value) {
    line += std::string(",\"") + key + "\":";
    AppendNumber(line, value);
  };
  line += ",\"comparison\":true";
  text("action", c.action);
  text("base", base.path);
  text("new", next.path);
  number("n", static_cast<std::int64_t>(r.n));
  text("method", "unpaired");
  number("ratio", r.ratio);
  number("ci_low", r.ciLow);
  number("ci_high", r.ciHigh);
  number("confidence", 0.95);
  number("p_value", r.pValue);
  text("verdict", VerdictToken(r.verdict));
  if (c.heapDifference) {
    number("heap_difference_bytes", *c.heapDifference);
  } else {
    // Written as null rather than left out, so every line has the same keys.
    line += ",\"heap_difference_bytes\":null";
  }
  line += c.cold ? ",\"cold\":true" : ",\"cold\":false";
  number("base_runs", static_cast<std::int64_t>(c.baseRuns));
  number("new_runs", static_cast<std::int64_t>(c.newRuns));
  number("base_median_us", c.baseMedianUs);
  number("new_median_us", c.newMedianUs);
  text("text", Sentence(c, separator));
  return line + "}\n";
}

// Adds to the parser's own help. The 5 runs and the exit statuses are plain words here: a change
// to kLeastRunsToCompare reaches SkippedText by itself but not this text.
QString CompareHelp(QCommandLineParser& parser) {
  return parser.helpText() +
         QStringLiteral(
             "\nReads two outputs of tailbench --format json (a file, a pipe, or - for\n"
             "standard input; warm-up runs left out) and, for each read action in both,\n"
             "warm with warm and cold with cold, says how long NEW took against BASE: the\n"
             "Hodges-Lehmann estimate of the ratio with its 95% Mann-Whitney interval, the\n"
             "verdict (\"NEW is faster\", \"NEW is slower\" or \"no difference at 95%\") and\n"
             "the difference of the least heap growth. Each action needs at least 5 ok runs\n"
             "above 0 µs on each side; one that has not is skipped with a line on stderr.\n"
             "Exit status: 0 compared, 1 the output could not be written, 2 a usage error or\n"
             "input that cannot be read or has nothing to compare.\n");
}

SavedGroups ReadSorted(const std::string& path) {
  SavedGroups groups = ReadGroups(path);
  for (RunGroup& group : groups.groups) std::sort(group.measuredUs.begin(), group.measuredUs.end());
  return groups;
}

bool RegularFile(const std::string& path) {
  // A path that stat cannot reach counts as not regular, so the inputs are then read in turn and
  // the reading reports the fault.
  struct stat status {};
  return path != "-" && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Reading and sorting are most of compare's time, and the two inputs need
// nothing of each other: two files are read at once. A pipe is read after
// the other input, so that a bad first input is reported without waiting
// for a writer that may never come.
std::pair<SavedGroups, SavedGroups> ReadBoth(const std::string& base, const std::string& next) {
  if (!RegularFile(base) || !RegularFile(next)) {
    SavedGroups baseGroups = ReadSorted(base);
    return {std::move(baseGroups), ReadSorted(next)};
  }
  std::optional<SavedGroups> baseGroups;
  std::exception_ptr baseError;
  std::thread reader([&] {
    // An exception that left the thread's function would end the program, so it is kept and thrown
    // again after the join.
    try {
      baseGroups.emplace(ReadSorted(base));
    } catch (...) {
      baseError = std::current_exception();
    }
  });
  std::optional<SavedGroups> nextGroups;
  std::exception_ptr nextError;
  // This side is caught too: leaving the function with the thread still joinable would end the
  // program.
  try {
    nextGroups.emplace(ReadSorted(next));
  } catch (...) {
    nextError = std::current_exception();
  }
  // Nothing the thread writes, baseGroups or baseError, may be looked at before this.
  reader.join();
  // BASE's fault first, as when they were read one after the other.
  if (baseError) std::rethrow_exception(baseError);
  if (nextError) std::rethrow_exception(nextError);
  // With no error on either side both optionals are filled, so they can be dereferenced.
  return {std::move(*baseGroups), std::move(*nextGroups)};
}

void Note(const std::string& text) {
  // Notes go to standard error, so standard output holds nothing but results and can be piped on
  // as JSON.
  std::fprintf(stderr, "tailbench compare: %s\n", text.c_str());
}

void NoteZeroRuns(const ActionComparison& c, const std::string& separator) {
  if (c.baseZeroRuns == 0 && c.newZeroRuns == 0) return;
  Note(c.action + " " + KindName(c.cold) + ": " + Grouped(c.baseZeroRuns, separator) +
       " BASE and " + Grouped(c.newZeroRuns, separator) +
       " NEW runs took 0 µs, too short for the clock; they count in the medians but not "
       "in the ratio");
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
  // A value means the command line has already settled the matter, and it is the exit status.
  if (done) return *done;
  const QString formatName = parser.value(format);
  if (formatName != QLatin1String("text") && formatName != QLatin1String("json"))
    return UsageError("compare",
                      "unknown --format " + formatName.toStdString() + " (text or json)");
  const QStringList files = parser.positionalArguments();
  if (files.size() != 2) return UsageError("compare", "needs two files, BASE.json and NEW.json");
  if (files[0] == QLatin1String("-") && files[1] == QLatin1String("-"))
    return UsageError("compare", "standard input (-) can be read only once");
  const bool json = formatName == QLatin1String("json");
  try {
    auto [base, next] = ReadBoth(LocalPath(files[0]), LocalPath(files[1]));
    const Comparisons comparisons = CompareGroups(base, next);
    const std::string separator = GroupSeparator();
    // Printed before the check for an empty result, so that when nothing can be compared the
    // reasons have already been given.
    for (const SkippedKind& skipped : comparisons.skipped) Note(SkippedText(skipped, separator));
    if (comparisons.compared.empty())
      throw InputError(InputFault::NothingToCompare,
                       "nothing to compare: " + InputName(base.path) + " and " +
                           InputName(next.path) +
                           " have no read action of one kind with enough runs in both");
    // The results are gathered first and written in one call, whose return value becomes the exit
    // status.
    std::string text;
    for (const ActionComparison& c : comparisons.compared) {
      NoteZeroRuns(c, separator);
      text += json ? JsonOf(c, base, next, separator) : TextOf(c, separator);
    }
    return WriteOutput(text);
  } catch (const InputError& error) {
    // Faults thrown while reading and the case of nothing to compare both end here, with the same
    // kind of message and status.
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
