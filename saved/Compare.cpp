#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

#include "Cells.h"
#include "InputFile.h"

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

// Reading and sorting are most of compare's time, and the two inputs need
// nothing of each other: two files are read at once. A pipe is read after
// the other input, so that a bad first input is reported without waiting
// for a writer that may never come.
std::pair<SavedGroups, SavedGroups> ReadBoth(const std::string& base, const std::string& next) {
  if (!rtl::IsRegularFile(base) || !rtl::IsRegularFile(next)) {
    SavedGroups baseGroups = ReadSorted(base);
    return {std::move(baseGroups), ReadSorted(next)};
  }
  std::optional<SavedGroups> baseGroups;
  std::exception_ptr baseError;
  std::thread reader([&] {
    try {
      baseGroups.emplace(ReadSorted(base));
    } catch (...) {
      baseError = std::current_exception();
    }
  });
  std::optional<SavedGroups> nextGroups;
  std::exception_ptr nextError;
  try {
    nextGroups.emplace(ReadSorted(next));
  } catch (...) {
    nextError = std::current_exception();
  }
  reader.join();
  // BASE's fault first, as when they were read one after the other.
  if (baseError) std::rethrow_exception(baseError);
  if (nextError) std::rethrow_exception(nextError);
  return {std::move(*baseGroups), std::move(*nextGroups)};
}

// stream warm: NEW took 0.642× as long as BASE (95% CI 0.631–0.655, p 1e-05): NEW is faster
std::string Sentence(const ActionComparison& c, const report::Numbers& numbers) {
  return Label(c.action, c.cold, c.tailSize, numbers) + ": " +
         report::ComparisonSentence("BASE", "NEW", c.result, stats::kConfidence, {},
                                    words::CountUnit::RunsEach, numbers);
}

}  // namespace

CompareResult CompareFiles(const std::string& base, const std::string& next) {
  auto [baseGroups, nextGroups] = ReadBoth(base, next);
  Comparisons comparisons = CompareGroups(baseGroups, nextGroups);
  return {std::move(baseGroups), std::move(nextGroups), std::move(comparisons)};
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

// The fields of a measuring run's own comparison line, with BASE as a and
// NEW as b, the two files named, and each side's runs and median.
std::vector<report::Field> ComparisonFields(const ActionComparison& c, const SavedGroups& base,
                                            const SavedGroups& next,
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
                    {ColumnName(report::kBase), std::string_view(base.path)},
                    {ColumnName(report::kNew), std::string_view(next.path)},
                    {ColumnName(report::kBaseRuns), static_cast<std::int64_t>(c.baseRuns)},
                    {ColumnName(report::kNewRuns), static_cast<std::int64_t>(c.newRuns)},
                    {ColumnName(report::kBaseMedianUs), c.baseMedianUs},
                    {ColumnName(report::kNewMedianUs), c.newMedianUs},
                    {ColumnName(report::kText), Sentence(c, numbers)},
                    {ColumnName(report::kVersion), std::int64_t{report::kFormatVersion}},
                });
  return fields;
}

}  // namespace saved
