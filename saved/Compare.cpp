#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

#include "Cells.h"
#include "Escape.h"
#include "InputFile.h"
#include "Names.h"
#include "Text.h"

namespace saved {

void SavedGroups::Run(const SavedRun& run) {
  if (run.action == "make") return;
  const std::int64_t tail = run.tailSize.value_or(tailread::kTailSize);
  const auto same = [&](const RunGroup& group) {
    return group.cold == run.cold && group.tailSize == tail && group.action == run.action;
  };
  auto group = std::find_if(groups.begin(), groups.end(), same);
  if (group == groups.end()) {
    groups.push_back({std::string(run.action), run.cold, tail, {}, {}, 0, std::nullopt});
    group = groups.end() - 1;
  }
  if (run.fileSize) {
    if (fileSize && *fileSize != *run.fileSize) manyFileSizes = true;
    fileSize = run.fileSize;
  }
  if (!run.ok) {
    ++group->failedRuns;
  } else if (run.warmup) {
    if (keepWarmup_) group->warmupUs.push_back(*run.elapsedUs);
  } else {
    group->measuredUs.push_back(*run.elapsedUs);
    if (run.heapGrowth)
      group->leastHeap = std::min(group->leastHeap.value_or(*run.heapGrowth), *run.heapGrowth);
  }
}

void SavedGroups::Comparison(const SavedComparison& comparison) {
  comparisons.push_back(comparison);
}

bool SavedGroups::Sweep() const {
  for (const RunGroup& group : groups)
    for (const RunGroup& other : groups)
      if (group.action == other.action && group.tailSize != other.tailSize) return true;
  return false;
}

SavedGroups ReadGroups(const std::string& path, bool keepWarmup) {
  SavedGroups groups(path, keepWarmup);
  ReadSavedRuns(path, groups);
  return groups;
}

namespace {

const char* KindName(bool cold) { return cold ? "cold" : "warm"; }

// "stream warm", and the tail when it is not the default: "stream warm, tail 4 KiB".
std::string Label(const std::string& action, bool cold, std::int64_t tail,
                  const report::Numbers& numbers) {
  std::string label = action + " " + KindName(cold);
  if (tail != tailread::kTailSize)
    label += ", tail " + report::SizeText(static_cast<double>(tail), numbers);
  return label;
}

RunGroup* Find(std::vector<RunGroup>& groups, const RunGroup& like) {
  for (RunGroup& group : groups)
    if (group.action == like.action && group.cold == like.cold && group.tailSize == like.tailSize)
      return &group;
  return nullptr;
}

// Sorts Times; the times above 0, which a ratio of logarithms can take.
std::span<double> Positive(std::vector<double>& times) {
  if (!std::is_sorted(times.begin(), times.end())) std::sort(times.begin(), times.end());
  const auto first = std::upper_bound(times.begin(), times.end(), 0.0);
  return {first, times.end()};
}

double Median(const std::vector<double>& sorted) {
  return sorted.empty() ? 0 : stats::Percentile(sorted, 50);
}

std::optional<ActionComparison> CompareKind(RunGroup& base, RunGroup& next,
                                            std::vector<SkippedKind>& skipped) {
  const std::span<double> basePositive = Positive(base.measuredUs);
  const std::span<double> newPositive = Positive(next.measuredUs);
  if (basePositive.size() < kLeastRunsToCompare || newPositive.size() < kLeastRunsToCompare) {
    skipped.push_back({base.action, base.cold, base.tailSize, SkippedKind::Reason::TooFewRuns,
                       basePositive.size(), newPositive.size()});
    return std::nullopt;
  }
  ActionComparison c;
  c.action = base.action;
  c.cold = base.cold;
  c.tailSize = base.tailSize;
  c.baseRuns = base.measuredUs.size();
  c.newRuns = next.measuredUs.size();
  c.baseZeroRuns = c.baseRuns - basePositive.size();
  c.newZeroRuns = c.newRuns - newPositive.size();
  c.baseMedianUs = Median(base.measuredUs);
  c.newMedianUs = Median(next.measuredUs);
  if (base.leastHeap && next.leastHeap)
    c.heapDifference = std::int64_t{*next.leastHeap} - *base.leastHeap;
  // Two outputs are often from two machines, whose runs differ in spread
  // and shape, not only in scale: the medians' own interval holds there.
  c.result = stats::CompareMediansSorted(basePositive, newPositive);
  return c;
}

}  // namespace

Comparisons CompareGroups(SavedGroups& base, SavedGroups& next) {
  Comparisons result;
  for (RunGroup& group : base.groups) {
    RunGroup* other = Find(next.groups, group);
    if (!other) {
      result.skipped.push_back({group.action, group.cold, group.tailSize,
                                SkippedKind::Reason::OnlyInBase, group.measuredUs.size(), 0});
    } else if (auto compared = CompareKind(group, *other, result.skipped)) {
      result.compared.push_back(std::move(*compared));
    }
  }
  for (const RunGroup& group : next.groups) {
    if (!Find(base.groups, group))
      result.skipped.push_back({group.action, group.cold, group.tailSize,
                                SkippedKind::Reason::OnlyInNew, 0, group.measuredUs.size()});
  }
  return result;
}

std::string SkippedText(const SkippedKind& s, const report::Numbers& numbers) {
  std::string text = Label(s.action, s.cold, s.tailSize, numbers) + ": skipped, ";
  const std::string tail =
      s.tailSize == tailread::kTailSize
          ? std::string()
          : " of a " + report::SizeText(static_cast<double>(s.tailSize), numbers) + " tail";
  switch (s.reason) {
    case SkippedKind::Reason::OnlyInBase:
      return text + "only BASE has " + KindName(s.cold) + " " + s.action + " runs" + tail;
    case SkippedKind::Reason::OnlyInNew:
      return text + "only NEW has " + KindName(s.cold) + " " + s.action + " runs" + tail;
    case SkippedKind::Reason::TooFewRuns:
      break;
  }
  return text + "BASE has " + report::Count(s.baseRuns, numbers) + " ok runs and NEW " +
         report::Count(s.newRuns, numbers) +
         " (not counting any of 0 µs); a comparison needs at least " +
         report::Count(kLeastRunsToCompare, numbers) + " on each side";
}

namespace {

SavedGroups ReadSorted(const std::string& path) {
  SavedGroups groups = ReadGroups(path);
  for (RunGroup& group : groups.groups) std::sort(group.measuredUs.begin(), group.measuredUs.end());
  return groups;
}

// Reading and sorting are most of compare's time, and the inputs need
// nothing of each other: BASE is read beside the NEWs when all are files. A
// pipe is read after the inputs before it, so that a bad earlier input is
// reported without waiting for a writer that may never come.
std::vector<SavedGroups> ReadAll(const std::vector<std::string>& paths) {
  std::vector<SavedGroups> sets;
  if (paths.size() < 2 || !std::all_of(paths.begin(), paths.end(), [](const std::string& p) {
        return rtl::IsRegularFile(p);
      })) {
    for (const std::string& path : paths) sets.push_back(ReadSorted(path));
    return sets;
  }
  std::optional<SavedGroups> base;
  std::exception_ptr baseError;
  std::thread reader([&] {
    try {
      base.emplace(ReadSorted(paths.front()));
    } catch (...) {
      baseError = std::current_exception();
    }
  });
  std::vector<SavedGroups> news;
  std::exception_ptr newError;
  try {
    for (std::size_t i = 1; i < paths.size(); ++i) news.push_back(ReadSorted(paths[i]));
  } catch (...) {
    newError = std::current_exception();
  }
  reader.join();
  // BASE's fault first, as when they were read one after the other.
  if (baseError) std::rethrow_exception(baseError);
  if (newError) std::rethrow_exception(newError);
  sets.push_back(std::move(*base));
  for (SavedGroups& set : news) sets.push_back(std::move(set));
  return sets;
}

// stream warm: NEW took 0.642× as long as BASE (95% CI 0.631–0.655, p 1e-05): NEW is faster
std::string Sentence(const ActionComparison& c, const report::Numbers& numbers) {
  return Label(c.action, c.cold, c.tailSize, numbers) + ": " +
         report::ComparisonSentence("BASE", "NEW", c.result, stats::kConfidence, {},
                                    words::CountUnit::RunsEach, numbers);
}

}  // namespace

CompareResult CompareFiles(const std::vector<std::string>& paths,
                           const std::vector<std::string>& labels) {
  CompareResult result;
  result.sets = ReadAll(paths);
  std::vector<std::optional<std::string>> hosts;
  for (const SavedGroups& set : result.sets)
    hosts.push_back(set.context ? set.context->host : std::nullopt);
  result.names = SetNames(paths, hosts, labels);
  for (std::size_t i = 1; i < result.sets.size(); ++i)
    result.comparisons.push_back(CompareGroups(result.sets.front(), result.sets[i]));
  return result;
}

std::string ZeroRunsText(const ActionComparison& c, const report::Numbers& numbers) {
  if (c.baseZeroRuns == 0 && c.newZeroRuns == 0) return {};
  return Label(c.action, c.cold, c.tailSize, numbers) + ": " +
         report::Count(c.baseZeroRuns, numbers) + " BASE and " +
         report::Count(c.newZeroRuns, numbers) +
         " NEW runs took 0 µs, too short for the clock; they count in the medians but not "
         "in the ratio";
}

bool SlowerThan(const ActionComparison& c, double percent) {
  return c.result.interval && c.result.interval->low > 1 + percent / 100;
}

std::string SlowerText(const ActionComparison& c, double percent, const report::Numbers& numbers) {
  const stats::Interval interval = c.result.interval.value_or(stats::Interval{});
  const report::RatioText shown =
      report::RatioWithInterval(c.result.ratio, interval.low, interval.high, numbers);
  char limit[32];
  std::snprintf(limit, sizeof limit, "%g%%", percent);
  return c.action + " " + KindName(c.cold) + ": NEW is slower than BASE by more than " + limit +
         " at " + report::ConfidenceText(stats::kConfidence) + " (" +
         report::ConfidenceText(stats::kConfidence) + " CI " + shown.low + "–" + shown.high + ")";
}

//   BASE 200 runs, median 189 µs; NEW 200 runs, median 121 µs; heap +0 bytes
std::string ComparisonText(const ActionComparison& c, const report::Numbers& numbers) {
  std::string text = Sentence(c, numbers) + "\n  BASE " + report::Count(c.baseRuns, numbers) +
                     " runs, median " + report::Microseconds(c.baseMedianUs * 1000, numbers) +
                     "; NEW " + report::Count(c.newRuns, numbers) + " runs, median " +
                     report::Microseconds(c.newMedianUs * 1000, numbers);
  if (c.heapDifference) text += "; heap " + report::SignedBytes(*c.heapDifference, numbers);
  return text + "\n";
}

namespace {

// For the terminal: no text from a file may move its cursor.
std::string Shown(const std::optional<std::string>& fact) {
  return fact ? report::TerminalText(*fact) : std::string("unknown");
}

std::string Shown(const std::optional<std::int64_t>& fact) {
  return fact ? std::to_string(*fact) : std::string("unknown");
}

// The facts of a context that tell machines, systems and runs apart, each
// with its key and the words the text groups it under. When it started and
// which data file it read are left out: they differ between any two runs.
struct Fact {
  report::Column column;
  std::string_view what;
  std::string (*of)(const SavedContext&);
};
constexpr Fact kFacts[] = {
    {report::kProgramVersion, "version", [](const SavedContext& c) { return Shown(c.version); }},
    {report::kHost, "host", [](const SavedContext& c) { return Shown(c.host); }},
    {report::kSystem, "system", [](const SavedContext& c) { return Shown(c.system); }},
    {report::kKernel, "system", [](const SavedContext& c) { return Shown(c.kernel); }},
    {report::kArchitecture, "architecture",
     [](const SavedContext& c) { return Shown(c.architecture); }},
    {report::kCpuModel, "CPU", [](const SavedContext& c) { return Shown(c.cpuModel); }},
    {report::kCpus, "CPU", [](const SavedContext& c) { return Shown(c.cpus) + " ×"; }},
    {report::kMemoryBytes, "memory",
     [](const SavedContext& c) { return Shown(c.memoryBytes) + " bytes"; }},
    {report::kPageSize, "page size",
     [](const SavedContext& c) { return Shown(c.pageSize) + " bytes"; }},
    {report::kFsType, "file system", [](const SavedContext& c) { return Shown(c.fileSystem); }},
    {report::kFsDevice, "file system",
     [](const SavedContext& c) { return "(" + Shown(c.device) + ")"; }},
    {report::kOptions, "options", [](const SavedContext& c) { return Shown(c.options); }},
};

// A group's facts on one side, in the order of kFacts: "Linux 6.1.0", "2 × Xeon".
std::string Side(std::string_view what, const SavedContext& context) {
  std::vector<std::string> parts;
  for (const Fact& fact : kFacts)
    if (fact.what == what) parts.push_back(fact.of(context));
  // The count of processors reads before their model.
  if (what == "CPU" && parts.size() == 2) std::swap(parts[0], parts[1]);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

}  // namespace

std::optional<std::vector<ContextDifference>> ContextDifferences(const SavedGroups& base,
                                                                 const SavedGroups& next) {
  if (!base.context || !next.context) return std::nullopt;
  std::vector<ContextDifference> differences;
  for (const Fact& fact : kFacts) {
    if (fact.of(*base.context) == fact.of(*next.context)) continue;
    differences.push_back({report::ColumnName(fact.column), fact.what,
                           Side(fact.what, *base.context), Side(fact.what, *next.context)});
  }
  return differences;
}

std::string DifferencesList(const std::vector<ContextDifference>& differences) {
  std::string text;
  std::string_view said;
  for (const ContextDifference& d : differences) {
    if (d.what == said) continue;  // a group's facts are said together
    said = d.what;
    text +=
        std::string(text.empty() ? "" : "; ") + std::string(d.what) + " " + d.base + " → " + d.next;
  }
  return text;
}

std::string DifferencesText(std::string_view name,
                            const std::vector<ContextDifference>& differences) {
  const std::string list = DifferencesList(differences);
  if (list.empty()) return {};
  return report::TerminalText(name) + " differs from BASE: " + list + "\n";
}

namespace {

std::string Padded(const std::string& text, std::size_t width) {
  const std::size_t columns = report::Columns(text);
  return text + std::string(width > columns ? width - columns : 0, ' ');
}

}  // namespace

// BASE: base.json
// kind         NEW     BASE runs, median   NEW runs, median   NEW/BASE  95% CI       p      verdict
// stream warm  fast    200, 189 µs         200, 121 µs        0.642     0.631–0.655  1e-05  NEW is
// faster
std::string ComparisonTable(std::string_view baseName, const std::vector<NamedComparison>& rows,
                            const report::Numbers& numbers) {
  const std::string confidence = report::ConfidenceText(stats::kConfidence);
  std::vector<std::vector<std::string>> cells{{"kind", "NEW", "BASE runs, median",
                                               "NEW runs, median", "NEW/BASE", confidence + " CI",
                                               "p", "verdict", "heap"}};
  for (const NamedComparison& row : rows) {
    const ActionComparison& c = *row.comparison;
    const stats::Comparison& r = c.result;
    std::vector<std::string> line{Label(c.action, c.cold, c.tailSize, numbers),
                                  report::TerminalText(row.name),
                                  report::Count(c.baseRuns, numbers) + ", " +
                                      report::Microseconds(c.baseMedianUs * 1000, numbers),
                                  report::Count(c.newRuns, numbers) + ", " +
                                      report::Microseconds(c.newMedianUs * 1000, numbers)};
    if (r.interval && r.verdict) {
      const report::RatioText shown =
          report::RatioWithInterval(r.ratio, r.interval->low, r.interval->high, numbers);
      line.push_back(shown.ratio);
      line.push_back(shown.low + "–" + shown.high);
      line.push_back(report::PValue(r.pValue, numbers));
      line.push_back(report::VerdictSentence(*r.verdict, "BASE", "NEW", stats::kConfidence));
    } else {
      line.insert(line.end(), {report::Ratio(r.ratio, numbers), "none", "none", "too few runs"});
    }
    line.push_back(c.heapDifference ? report::SignedBytes(*c.heapDifference, numbers) : "unknown");
    cells.push_back(std::move(line));
  }
  std::vector<std::size_t> widths(cells.front().size(), 0);
  for (const auto& line : cells)
    for (std::size_t i = 0; i < line.size(); ++i)
      widths[i] = std::max(widths[i], report::Columns(line[i]));
  std::string text = "BASE: " + report::TerminalText(baseName) + "\n";
  for (const auto& line : cells) {
    std::string row;
    for (std::size_t i = 0; i < line.size(); ++i)
      row += i + 1 == line.size() ? line[i] : Padded(line[i], widths[i] + 2);
    text += row + "\n";
  }
  return text;
}

namespace {

// The keys of the facts that differ, by spaces: "host fs_type"; none when
// an output does not say what it ran on.
report::Value DifferingKeys(const std::optional<std::vector<ContextDifference>>& differences) {
  if (!differences) return {};
  std::string keys;
  for (const ContextDifference& d : *differences)
    keys += (keys.empty() ? "" : " ") + std::string(d.key);
  return keys;
}

}  // namespace

// The fields of a measuring run's own comparison line, with BASE as a and
// NEW as b, the two files and their names, each side's runs and median, and
// what differs between where they ran.
std::vector<report::Field> ComparisonFields(const ActionComparison& c, const Sides& sides,
                                            const report::Numbers& numbers) {
  using report::ColumnName;
  std::vector<report::Field> fields = {
      {ColumnName(report::kAction), std::string_view(c.action)},
      {ColumnName(report::kTailSize), c.tailSize},
      {report::ComparisonKey(report::kAction), std::string_view("base")},
      {ColumnName(report::kB), std::string_view("new")},
  };
  for (report::Cell& cell : report::ResultCells(c.result, kMethod, stats::kConfidence))
    fields.push_back({report::ComparisonKey(cell.column), std::move(cell.value)});
  fields.insert(fields.end(),
                {
                    {ColumnName(report::kHeapDifferenceBytes),
                     c.heapDifference ? report::Value(*c.heapDifference) : report::Value()},
                    {ColumnName(report::kCold), c.cold},
                    {ColumnName(report::kBase), std::string_view(sides.base.path)},
                    {ColumnName(report::kNew), std::string_view(sides.next.path)},
                    {ColumnName(report::kBaseLabel), sides.baseName},
                    {ColumnName(report::kNewLabel), sides.nextName},
                    {ColumnName(report::kBaseRuns), static_cast<std::int64_t>(c.baseRuns)},
                    {ColumnName(report::kNewRuns), static_cast<std::int64_t>(c.newRuns)},
                    {ColumnName(report::kBaseMedianUs), c.baseMedianUs},
                    {ColumnName(report::kNewMedianUs), c.newMedianUs},
                    {ColumnName(report::kContextDiffers), DifferingKeys(sides.differences)},
                    {ColumnName(report::kText), Sentence(c, numbers)},
                    {ColumnName(report::kVersion), std::int64_t{report::kFormatVersion}},
                });
  return fields;
}

}  // namespace saved
