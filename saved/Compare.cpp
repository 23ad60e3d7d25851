/*
 * Compares the saved runs of one BASE file with those of one or more NEW files and puts the
 * outcome into words. SavedGroups takes runs and contexts in the order they were saved and files
 * the times by action, cold or warm, and tail size, closing a session at each context and once
 * more at the end. CompareFiles reads and sorts all inputs, then CompareGroups pairs the groups
 * and gives each pair a result or a reason for skipping it. The remaining functions turn results,
 * skips and differing contexts into sentences, a table and keyed fields.
 */
#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <thread>

#include "Cells.h"
#include "Escape.h"
#include "InputFile.h"
#include "Lists.h"
#include "Names.h"
#include "Tally.h"
#include "Text.h"

namespace saved {

void SavedGroups::Run(const SavedRun& run) {
  // Such a run makes no group and leaves the file size alone.
  if (run.action == "make") return;
  const std::int64_t tail = run.tailSize.value_or(tailread::kTailSize);
  const auto same = [&](const RunGroup& group) {
    return group.cold == run.cold && group.tailSize == tail && group.action == run.action;
  };
  auto group = std::find_if(groups.begin(), groups.end(), same);
  if (group == groups.end()) {
    // Adding may move the groups, so the iterator is taken anew rather than kept.
    groups.push_back({std::string(run.action), run.cold, tail});
    group = groups.end() - 1;
  }
  // Only the first run that is not a warm-up sets this, whether it ended well or not. A failed
  // first run leaves false, so EndSession does not mistake the next good run for the first.
  if (!run.warmup && !group->sessionFirstOk) group->sessionFirstOk = run.ok;
  if (run.fileSize) {
    // Over the whole output, warm-ups and failed runs included, while the group's own flag below
    // looks at good measured runs alone. Once set, neither flag is taken back.
    if (fileSize && *fileSize != *run.fileSize) manyFileSizes = true;
    fileSize = run.fileSize;
  }
  if (!run.ok) {
    ++group->failedRuns;
  } else if (run.warmup) {
    // A run that ended well must carry its elapsed time: it is read here and below without a
    // check.
    if (keepWarmup_) group->warmupUs.push_back(*run.elapsedUs);
  } else {
    group->measuredUs.push_back(*run.elapsedUs);
    // The first growth stands in for the missing minimum: growths of 4096, 0 and 128 leave 0. Runs
    // that give no growth do not count as 0.
    if (run.heapGrowth)
      group->leastHeap = std::min(group->leastHeap.value_or(*run.heapGrowth), *run.heapGrowth);
    if (run.fileSize) {
      if (group->fileSize && *group->fileSize != *run.fileSize) group->manyFileSizes = true;
      group->fileSize = run.fileSize;
    }
    // A tail longer than the file reads the whole file.
    if (run.bytesRead)
      ++group->readBytes[*run.bytesRead];
    else if (run.fileSize)
      ++group->readBytes[std::min(tail, *run.fileSize)];
  }
}

void SavedGroups::Context(const SavedContext& context) {
  // The first context speaks for the whole output when machines are compared; the later ones are
  // kept in contexts for ContextsText.
  if (!this->context) this->context = context;
  EndSession();  // the runs before it, if any, were another session's
  contexts.push_back(context);
}

// As a measuring run's summary does: the session's first measured run, when
// it ended well and stands far beyond the rest, is left out of the figures.
void SavedGroups::EndSession() {
  for (RunGroup& group : groups) {
    // sessionStart is an index, as iterators would not survive the growth of measuredUs. The times
    // must still be in the order they were run, so nothing may sort them before the last session
    // has ended.
    const auto start = group.measuredUs.begin() + static_cast<std::ptrdiff_t>(group.sessionStart);
    // True means that the session's first measured run was added to measuredUs, so start points at
    // that very run and the span is not empty. The test must come first for that reason.
    if (group.sessionFirstOk.value_or(false) &&
        session::FirstApart(std::span<const double>(start, group.measuredUs.end()))) {
      // Copied before the erase, which ends the life of start. The run is not lost: its count is
      // told beside the runs that stayed.
      group.firstApartUs.push_back(*start);
      group.measuredUs.erase(start);
    }
    // Taken after the erase, so that the next session begins just behind the times that were kept.
    group.sessionStart = group.measuredUs.size();
    group.sessionFirstOk.reset();
  }
}

void SavedGroups::Comparison(const SavedComparison& comparison) {
  comparisons.push_back(comparison);
}

bool SavedGroups::Sweep() const {
  // Cold and warm are not told apart here: an action run warm with a 4 KiB tail and cold with a 64
  // KiB one is a sweep too.
  for (const RunGroup& group : groups)
    for (const RunGroup& other : groups)
      if (group.action == other.action && group.tailSize != other.tailSize) return true;
  return false;
}

// A context ends the session before it, but nothing follows the last one. Without the closing
// EndSession its first run would stay in the figures however far it stood from the rest.
SavedGroups ReadGroups(const std::string& path, bool keepWarmup) {
  SavedGroups groups(path, keepWarmup);
  ReadSavedRuns(path, groups);
  groups.EndSession();
  return groups;
}

namespace {

std::string KindName(bool cold) { return std::string(words::KindName(cold)); }

std::string Size(std::int64_t bytes, const report::Numbers& numbers) {
  return report::SizeText(static_cast<double>(bytes), numbers);
}

// "stream warm", and the tail when it is not the default or when the outputs
// read others: "stream warm, tail 4 KiB".
std::string Label(const std::string& action, bool cold, std::int64_t tail, bool tailShown,
                  const report::Numbers& numbers) {
  std::string label = action + " " + KindName(cold);
  if (tailShown || tail != tailread::kTailSize) label += ", tail " + Size(tail, numbers);
  return label;
}

// "4 KiB", "4 KiB and 64 KiB", "4 KiB, 64 KiB and 1 MiB".
std::string SizesText(const std::vector<std::int64_t>& tails, const report::Numbers& numbers) {
  std::vector<std::string> sizes;
  for (const std::int64_t tail : tails) sizes.push_back(Size(tail, numbers));
  return words::Listed(sizes);
}

// "a 4 KiB", "an 8 KiB", "an 11 MiB", "an 18.5 KiB", "a 110 KiB": the
// article as the figure is said, eight, eleven and eighteen (of thousands
// too) beginning with a vowel.
std::string WithArticle(const std::string& figure) {
  const std::size_t digits = figure.find_first_not_of("0123456789");
  const std::string_view lead = std::string_view(figure).substr(0, digits);
  // A figure of eight, eighty or eight hundred begins with the same sound, so one leading 8 is
  // enough. Eleven and eighteen are said only where two digits stand before whole groups of three:
  // "11" and "11000" have 2 and 5 digits, both 2 modulo 3, while "110" has 3 and "1100" has 4.
  const bool vowel = lead.starts_with('8') ||
                     (lead.size() % 3 == 2 && (lead.starts_with("11") || lead.starts_with("18")));
  return (vowel ? "an " : "a ") + figure;
}

// "a tail of 1 MiB", "tails of 4 KiB and 64 KiB".
std::string TailsText(const std::vector<std::int64_t>& tails, const report::Numbers& numbers) {
  return (tails.size() == 1 ? "a tail of " : "tails of ") + SizesText(tails, numbers);
}

// The median of what a group's runs read; none when they do not say.
std::optional<std::int64_t> MedianRead(const RunGroup& group) {
  // Counts the runs first, then walks the amounts until half of them are behind. With 2 runs of
  // 4096 bytes followed by 2 of 8192, runs is 4 and seen is 2 after the first amount, so the
  // answer is 4096: an amount that was really read, not a mean of two.
  std::size_t runs = 0;
  for (const auto& [bytes, count] : group.readBytes) runs += count;
  std::size_t seen = 0;
  for (const auto& [bytes, count] : group.readBytes) {
    seen += count;
    if (2 * seen >= runs) return bytes;
  }
  return std::nullopt;
}

// Whether two groups' runs read different amounts, as a size in words tells
// them apart: a few bytes of a line's end are the same read.
bool ReadsDiffer(const RunGroup& base, const RunGroup& next) {
  // When either side does not say what it read, the answer is no and the pair is still compared.
  // The sizes are worded with the default number format, so that the caller's choice of format
  // cannot change which groups compare.
  const auto baseRead = MedianRead(base), newRead = MedianRead(next);
  return baseRead && newRead && Size(*baseRead, {}) != Size(*newRead, {});
}

// The tails Groups read of Like's action and kind, other than Like's, smallest first.
std::vector<std::int64_t> OtherTails(const std::vector<RunGroup>& groups, const RunGroup& like) {
  std::vector<std::int64_t> tails;
  for (const RunGroup& group : groups)
    if (group.action == like.action && group.cold == like.cold && group.tailSize != like.tailSize)
      tails.push_back(group.tailSize);
  std::sort(tails.begin(), tails.end());
  tails.erase(std::unique(tails.begin(), tails.end()), tails.end());
  return tails;
}

// Every tail either output read, smallest first.
std::vector<std::int64_t> Tails(const SavedGroups& output) {
  std::vector<std::int64_t> tails;
  for (const RunGroup& group : output.groups) tails.push_back(group.tailSize);
  // Groups of different actions or kinds often share a tail. std::unique drops only neighbours, so
  // the sort has to come first.
  std::sort(tails.begin(), tails.end());
  tails.erase(std::unique(tails.begin(), tails.end()), tails.end());
  return tails;
}

// The group of Groups of Like's action, kind and tail; none when there is none.
template <typename Groups>
auto Find(Groups& groups, const RunGroup& like) -> decltype(&groups.front()) {
  // Run keeps one group for each action, kind and tail, so the first match is the only one. The
  // pointer leads into Groups and is good until a group is added or removed.
  for (auto& group : groups)
    if (group.action == like.action && group.cold == like.cold && group.tailSize == like.tailSize)
      return &group;
  return nullptr;
}

// Sorts Times; the times above 0, which a ratio of logarithms can take.
std::span<double> Positive(std::vector<double>& times) {
  // Times from ReadSorted pass the check and are not sorted again, which counts when one BASE
  // meets several NEWs.
  if (!std::is_sorted(times.begin(), times.end())) std::sort(times.begin(), times.end());
  // Times of 0, 0, 3 and 5 give the span 3, 5. It points into Times, which must stay unchanged
  // while the span is in use.
  const auto first = std::upper_bound(times.begin(), times.end(), 0.0);
  return {first, times.end()};
}

// Expects sorted times. The 0 for an empty list is a placeholder, not a measured time.
double Median(const std::vector<double>& sorted) {
  return sorted.empty() ? 0 : stats::Percentile(sorted, 50);
}

// Gives the comparison, or adds the reason to skipped and gives none. The groups are not const
// because their times may be sorted in place.
std::optional<ActionComparison> CompareKind(RunGroup& base, RunGroup& next,
                                            std::vector<SkippedKind>& skipped) {
  // Both calls must come before the medians are taken below, since Median relies on the order they
  // leave.
  const std::span<double> basePositive = Positive(base.measuredUs);
  const std::span<double> newPositive = Positive(next.measuredUs);
  // Only times above 0 count towards the least number, as only they enter the ratio. The skip
  // records these same counts, which SkippedText then words as such.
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
  // Of 200 runs with 3 at 0 µs, 197 enter the ratio, this becomes 3, and the median is still taken
  // over all 200.
  c.baseZeroRuns = c.baseRuns - basePositive.size();
  c.newZeroRuns = c.newRuns - newPositive.size();
  c.baseApartRuns = base.firstApartUs.size();
  c.newApartRuns = next.firstApartUs.size();
  c.baseMedianUs = Median(base.measuredUs);
  c.newMedianUs = Median(next.measuredUs);
  // NEW less BASE, so a figure above 0 means that NEW's least growth was the larger. One unknown
  // side leaves the difference unset.
  if (base.leastHeap && next.leastHeap)
    c.heapDifference = std::int64_t{*next.leastHeap} - *base.leastHeap;
  // Two outputs are often from two machines, whose runs differ in spread
  // and shape, not only in scale: the medians' own interval holds there.
  c.result = stats::CompareMediansSorted(basePositive, newPositive);
  return c;
}

}  // namespace

// Each group of either output ends in a comparison or a skip: BASE's groups are walked first, with
// their partners, then those of NEW that have none. Measured times may be sorted in the process.
Comparisons CompareGroups(SavedGroups& base, SavedGroups& next) {
  Comparisons result;
  std::vector<std::int64_t> tails = Tails(base);
  for (const std::int64_t tail : Tails(next))
    if (std::find(tails.begin(), tails.end(), tail) == tails.end()) tails.push_back(tail);
  // Counts the tails of both outputs together: BASE with 4 KiB alone and NEW with 64 KiB alone
  // make two, and then every label names its tail.
  const bool tailShown = tails.size() > 1;
  for (RunGroup& group : base.groups) {
    RunGroup* other = Find(next.groups, group);
    if (!other) {
      result.skipped.push_back({group.action, group.cold, group.tailSize,
                                SkippedKind::Reason::OnlyInBase, group.measuredUs.size(), 0,
                                tailShown, OtherTails(next.groups, group)});
    } else if (ReadsDiffer(group, *other)) {
      // Runs over files of several sizes have no one size to name, so the text leaves it out.
      const auto fileOf = [](const RunGroup& g) {
        return g.manyFileSizes ? std::nullopt : g.fileSize;
      };
      SkippedKind skip{group.action,
                       group.cold,
                       group.tailSize,
                       SkippedKind::Reason::ReadsDiffer,
                       group.measuredUs.size(),
                       other->measuredUs.size()};
      // ReadsDiffer is true only when both medians exist, so they can be read without a check.
      skip.baseRead = *MedianRead(group);
      skip.newRead = *MedianRead(*other);
      skip.baseFileSize = fileOf(group);
      skip.newFileSize = fileOf(*other);
      result.skipped.push_back(std::move(skip));
    } else if (auto compared = CompareKind(group, *other, result.skipped)) {
      result.compared.push_back(std::move(*compared));
    }
  }
  for (const RunGroup& group : next.groups) {
    if (!Find(base.groups, group))
      result.skipped.push_back({group.action, group.cold, group.tailSize,
                                SkippedKind::Reason::OnlyInNew, 0, group.measuredUs.size(),
                                tailShown, OtherTails(base.groups, group)});
  }
  // CompareKind knows one pair and not the other tails, so the flag is filled in here for its
  // results and its skips alike.
  for (ActionComparison& c : result.compared) c.tailShown = tailShown;
  for (SkippedKind& s : result.skipped) s.tailShown = tailShown;
  return result;
}

// Finds the likeliest cause from the outputs themselves: no tail in common first, then pairs that
// read different amounts, and else simply too few runs. It takes the caller's word that nothing
// compared.
std::string NothingComparedText(const std::string& baseName, const std::string& nextName,
                                const SavedGroups& base, const SavedGroups& next,
                                const report::Numbers& numbers) {
  const std::vector<std::int64_t> baseTails = Tails(base), nextTails = Tails(next);
  const bool shared = std::any_of(baseTails.begin(), baseTails.end(), [&](std::int64_t tail) {
    return std::find(nextTails.begin(), nextTails.end(), tail) != nextTails.end();
  });
  // An output without groups has no tails to list, so it gets the general sentence below.
  if (!shared && !baseTails.empty() && !nextTails.empty()) {
    return "the tail sizes differ: " + baseName + " read tails of " +
           SizesText(baseTails, numbers) + ", " + nextName + " of " +
           SizesText(nextTails, numbers) + "; only runs of the same tail compare";
  }
  // One such pair is enough to add the words about the amount; without one they would point the
  // reader at the wrong cause.
  const bool readsDiffer = std::any_of(base.groups.begin(), base.groups.end(), [&](auto& group) {
    const RunGroup* other = Find(next.groups, group);
    return other && ReadsDiffer(group, *other);
  });
  return baseName + " and " + nextName +
         " have no read action of one kind with enough runs in both" +
         (readsDiffer ? " that read the same amount" : "");
}

std::string SkippedText(const SkippedKind& s, const report::Numbers& numbers) {
  std::string text = Label(s.action, s.cold, s.tailSize, s.tailShown, numbers) + ": skipped, ";
  // Follows the same condition as Label, so the sentence names the tail exactly when its beginning
  // does.
  const std::string tail = s.tailShown || s.tailSize != tailread::kTailSize
                               ? " of " + WithArticle(Size(s.tailSize, numbers)) + " tail"
                               : std::string();
  // With other tails at hand the text reads "the tails differ: BASE has warm stream runs of a 4
  // KiB tail, NEW only of a tail of 64 KiB". Without them the other side never ran this action and
  // kind at all, and the text says only who has it.
  const auto only = [&](const char* side, const char* other) {
    const std::string runs = KindName(s.cold) + " " + s.action + " runs";
    if (s.otherTails.empty()) return text + "only " + side + " has " + runs + tail;
    return text + "the tails differ: " + side + " has " + runs + tail + ", " + other + " only of " +
           TailsText(s.otherTails, numbers);
  };
  // "8 MiB (of a file of 8 MiB)"
  const auto read = [&](std::int64_t bytes, const std::optional<std::int64_t>& file) {
    return Size(bytes, numbers) + (file ? " (of a file of " + Size(*file, numbers) + ")" : "");
  };
  switch (s.reason) {
    case SkippedKind::Reason::OnlyInBase:
      return only("BASE", "NEW");
    case SkippedKind::Reason::OnlyInNew:
      return only("NEW", "BASE");
    case SkippedKind::Reason::ReadsDiffer:
      return text + "the amounts read differ: BASE's runs read " +
             read(s.baseRead, s.baseFileSize) + ", NEW's " + read(s.newRead, s.newFileSize) +
             "; only runs that read the same amount compare";
    // Worded after the switch. The counts of this reason leave out runs of 0 µs, unlike those of
    // the other reasons, which take all measured runs.
    case SkippedKind::Reason::TooFewRuns:
      break;
  }
  return text + "BASE has " + report::Count(s.baseRuns, numbers) + " ok runs and NEW " +
         report::Count(s.newRuns, numbers) +
         " (not counting any of 0 µs); a comparison needs at least " +
         report::Count(kLeastRunsToCompare, numbers) + " on each side";
}

namespace {

// Sorting is allowed at this point because ReadGroups has ended the last session, the last step
// that needs the order of the runs.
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
    // The first bad input throws out of the loop, so the inputs after it are not opened.
    for (const std::string& path : paths) sets.push_back(ReadSorted(path));
    return sets;
  }
  // Until the join these two belong to the reader thread, and this thread must not touch them.
  std::optional<SavedGroups> base;
  std::exception_ptr baseError;
  std::thread reader([&] {
    try {
      base.emplace(ReadSorted(paths.front()));
    } catch (...) {
      // An exception that left the thread's function would end the program, so it is carried over
      // to the calling thread.
      baseError = std::current_exception();
    }
  });
  std::vector<SavedGroups> news;
  std::exception_ptr newError;
  try {
    for (std::size_t i = 1; i < paths.size(); ++i) news.push_back(ReadSorted(paths[i]));
  } catch (...) {
    // Held back until the join: leaving with the reader still joinable would destroy a running
    // std::thread, which ends the program.
    newError = std::current_exception();
  }
  reader.join();
  // BASE's fault first, as when they were read one after the other.
  if (baseError) std::rethrow_exception(baseError);
  if (newError) std::rethrow_exception(newError);
  // Without a baseError the reader has filled base. It goes in first because CompareFiles takes
  // the front set as BASE.
  sets.push_back(std::move(*base));
  for (SavedGroups& set : news) sets.push_back(std::move(set));
  return sets;
}

// stream warm: NEW took 0.642× as long as BASE (95% CI 0.631–0.655, p 1e-05): NEW is faster
std::string Sentence(const ActionComparison& c, const report::Numbers& numbers) {
  return Label(c.action, c.cold, c.tailSize, c.tailShown, numbers) + ": " +
         report::ComparisonSentence("BASE", "NEW", c.result, stats::kConfidence, {},
                                    words::CountUnit::RunsEach, numbers);
}

}  // namespace

// The first path is BASE and each other one a NEW. comparisons is one shorter than sets:
// comparisons[i - 1] sets sets[i] against sets[0], so three paths give two comparisons.
CompareResult CompareFiles(const std::vector<std::string>& paths,
                           const std::vector<std::string>& labels) {
  CompareResult result;
  result.sets = ReadAll(paths);
  // One entry for each set, in the same order, with nullopt where the output has no context or its
  // context no host.
  std::vector<std::optional<std::string>> hosts;
  for (const SavedGroups& set : result.sets)
    hosts.push_back(set.context ? set.context->host : std::nullopt);
  result.names = SetNames(paths, hosts, labels);
  for (std::size_t i = 1; i < result.sets.size(); ++i)
    result.comparisons.push_back(CompareGroups(result.sets.front(), result.sets[i]));
  return result;
}

std::string ZeroRunsText(const ActionComparison& c, const report::Numbers& numbers) {
  // Nothing to say gives an empty text, which a caller can test before printing.
  if (c.baseZeroRuns == 0 && c.newZeroRuns == 0) return {};
  return Label(c.action, c.cold, c.tailSize, c.tailShown, numbers) + ": " +
         report::Count(c.baseZeroRuns, numbers) + " BASE and " +
         report::Count(c.newZeroRuns, numbers) +
         " NEW runs took 0 µs, too short for the clock; they count in the medians but not "
         "in the ratio";
}

// Asks the low end of the interval, not the ratio. At 5 percent the limit is 1.05: an interval of
// 1.04 to 1.20 does not pass it, one of 1.06 to 1.20 does. Without an interval the answer is no.
bool SlowerThan(const ActionComparison& c, double percent) {
  return c.result.interval && c.result.interval->low > 1 + percent / 100;
}

// Words a finding that SlowerThan has made and does not test it again. Without an interval the
// bounds shown would be those of a default Interval.
std::string SlowerText(const ActionComparison& c, double percent, const report::Numbers& numbers) {
  const stats::Interval interval = c.result.interval.value_or(stats::Interval{});
  const report::RatioText shown =
      report::RatioWithInterval(c.result.ratio, interval.low, interval.high, numbers);
  char limit[32];
  // %g drops needless zeros, so 5 gives "5%" and 2.5 gives "2.5%". Its longest output is well
  // within the buffer.
  std::snprintf(limit, sizeof limit, "%g%%", percent);
  return Label(c.action, c.cold, c.tailSize, c.tailShown, numbers) +
         ": NEW is slower than BASE by more than " + limit + " at " +
         report::ConfidenceText(stats::kConfidence) + " (" +
         report::ConfidenceText(stats::kConfidence) + " CI " + shown.low + "–" + shown.high + ")";
}

namespace {

// "200 runs", "199 runs after the first, set apart".
std::string RunsText(std::size_t runs, std::size_t apart, const report::Numbers& numbers) {
  // The runs set apart are already missing from this count: two sessions of 100 runs that each
  // lost their first give 198 runs and apart 2.
  std::string text = report::Count(runs, numbers) + (runs == 1 ? " run" : " runs");
  if (apart == 1) text += " after the first, set apart";
  if (apart > 1)
    text += " after the first of each of " + report::Count(apart, numbers) + " sessions, set apart";
  return text;
}

}  // namespace

//   BASE 200 runs, median 189 µs; NEW 200 runs, median 121 µs; heap +0 bytes
std::string ComparisonText(const ActionComparison& c, const report::Numbers& numbers) {
  std::string text = Sentence(c, numbers) + "\n  BASE " +
                     RunsText(c.baseRuns, c.baseApartRuns, numbers) + ", median " +
                     report::SignificantMicroseconds(c.baseMedianUs, numbers) + "; NEW " +
                     RunsText(c.newRuns, c.newApartRuns, numbers) + ", median " +
                     report::SignificantMicroseconds(c.newMedianUs, numbers);
  // Left out when unknown, where the table has a column to fill and says "unknown".
  if (c.heapDifference) text += "; heap " + report::SignedBytes(*c.heapDifference, numbers);
  return text + "\n";
}

namespace {

// For the terminal: no text from a file may move its cursor.
std::string Shown(const std::optional<std::string>& fact) {
  return fact ? report::TerminalText(*fact) : std::string("unknown");
}

std::string Shown(const std::optional<std::int64_t>& fact, const report::Numbers& numbers) {
  // Count takes an unsigned number, so a negative value from a file is shown as 0 instead of
  // wrapping round to a huge one.
  return fact ? report::Count(static_cast<std::size_t>(std::max<std::int64_t>(*fact, 0)), numbers)
              : std::string("unknown");
}

// A size as the context's header line shows it: "23.5 GiB", "4 KiB".
std::string ShownSize(const std::optional<std::int64_t>& bytes, const report::Numbers& numbers) {
  return bytes ? report::SizeText(static_cast<double>(*bytes), numbers) : std::string("unknown");
}

report::Value Raw(const std::optional<std::string>& fact) {
  // A missing fact becomes an empty Value, which keeps it apart from an empty text or a 0.
  return fact ? report::Value(*fact) : report::Value();
}

report::Value Raw(const std::optional<std::int64_t>& fact) {
  return fact ? report::Value(*fact) : report::Value();
}

// The facts of a context that tell machines, systems and runs apart, each
// with its key, the words the text groups it under, the fact as the header
// line shows it and as the line gave it. When it started and which data
// file it read are left out: they differ between any two runs.
struct Fact {
  report::Column column;
  // Facts that share these words must be neighbours in kFacts, because DifferencesList only
  // remembers the last words it said.
  std::string_view what;
  // This text also decides whether two contexts differ; raw is only carried along for the keyed
  // output.
  std::string (*shown)(const SavedContext&, const report::Numbers&);
  report::Value (*raw)(const SavedContext&);
};
// The member's name goes into both functions, so the shown and the raw value cannot come from
// different fields.
#define TAILBENCH_TEXT_FACT(column, what, member)                                                \
  {                                                                                              \
    column, what, [](const SavedContext& c, const report::Numbers&) { return Shown(c.member); }, \
        [](const SavedContext& c) { return Raw(c.member); }                                      \
  }
// The order is that of the differences listed, and within a group that of the words: system before
// kernel gives "Linux 6.1.0". A new fact belongs beside those of its group.
constexpr Fact kFacts[] = {
    TAILBENCH_TEXT_FACT(report::kProgramVersion, "version", version),
    TAILBENCH_TEXT_FACT(report::kHost, "host", host),
    TAILBENCH_TEXT_FACT(report::kSystem, "system", system),
    TAILBENCH_TEXT_FACT(report::kKernel, "system", kernel),
    TAILBENCH_TEXT_FACT(report::kArchitecture, "architecture", architecture),
    TAILBENCH_TEXT_FACT(report::kCpuModel, "CPU", cpuModel),
    {report::kCpus, "CPU",
     [](const SavedContext& c, const report::Numbers& n) { return Shown(c.cpus, n) + " ×"; },
     [](const SavedContext& c) { return Raw(c.cpus); }},
    {report::kMemoryBytes, "memory",
     [](const SavedContext& c, const report::Numbers& n) { return ShownSize(c.memoryBytes, n); },
     [](const SavedContext& c) { return Raw(c.memoryBytes); }},
    {report::kPageSize, "page size",
     [](const SavedContext& c, const report::Numbers& n) { return ShownSize(c.pageSize, n); },
     [](const SavedContext& c) { return Raw(c.pageSize); }},
    TAILBENCH_TEXT_FACT(report::kFsType, "file system", fileSystem),
    {report::kFsDevice, "file system",
     [](const SavedContext& c, const report::Numbers&) { return "(" + Shown(c.device) + ")"; },
     [](const SavedContext& c) { return Raw(c.device); }},
    TAILBENCH_TEXT_FACT(report::kOptions, "options", options),
};
#undef TAILBENCH_TEXT_FACT

// A group's facts on one side, in the order of kFacts: "Linux 6.1.0", "2 × Xeon".
std::string Side(std::string_view what, const SavedContext& context,
                 const report::Numbers& numbers) {
  // Takes the whole group, also the facts that are equal on both sides, so that a changed kernel
  // is read together with its system.
  std::vector<std::string> parts;
  for (const Fact& fact : kFacts)
    if (fact.what == what) parts.push_back(fact.shown(context, numbers));
  // The count of processors reads before their model.
  if (what == "CPU" && parts.size() == 2) std::swap(parts[0], parts[1]);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " ") + part;
  return text;
}

// "2nd", "3rd", "11th".
std::string Ordinal(std::size_t n) {
  const std::size_t last = n % 10, tens = n % 100;
  // The teens are tested first, since 11, 12 and 13 end in digits that would else give "st", "nd"
  // and "rd": 11th and 112th, but 21st and 102nd.
  const char* end = tens >= 11 && tens <= 13 ? "th"
                    : last == 1              ? "st"
                    : last == 2              ? "nd"
                    : last == 3              ? "rd"
                                             : "th";
  return std::to_string(n) + end;
}

}  // namespace

std::vector<ContextDifference> ContextDifferences(const SavedContext& base,
                                                  const SavedContext& next,
                                                  const report::Numbers& numbers) {
  std::vector<ContextDifference> differences;
  for (const Fact& fact : kFacts) {
    // Compares the facts as shown, so two memory sizes that both read "23.5 GiB" are the same.
    // Unknown on both sides is equal too; unknown on one side alone is a difference.
    if (fact.shown(base, numbers) == fact.shown(next, numbers)) continue;
    // The key and the raw values belong to this one fact, while the two texts between them cover
    // its whole group.
    differences.push_back({report::ColumnName(fact.column), fact.what,
                           Side(fact.what, base, numbers), Side(fact.what, next, numbers),
                           fact.raw(base), fact.raw(next)});
  }
  return differences;
}

std::optional<std::vector<ContextDifference>> ContextDifferences(const SavedGroups& base,
                                                                 const SavedGroups& next,
                                                                 const report::Numbers& numbers) {
  // None means that it cannot be told, unlike an empty list, which means that no fact differs.
  if (!base.context || !next.context) return std::nullopt;
  return ContextDifferences(*base.context, *next.context, numbers);
}

std::string DifferencesList(const std::vector<ContextDifference>& differences) {
  std::string text;
  // When both system and kernel differ there are two entries with the same texts for each side,
  // and only the first is printed.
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

std::string ContextsText(std::string_view name, const SavedGroups& output,
                         const report::Numbers& numbers) {
  const std::vector<SavedContext>& contexts = output.contexts;
  // One context or none leaves nothing to explain, and the text is empty.
  if (contexts.size() < 2) return {};
  std::string text = report::TerminalText(name) + " holds " +
                     report::Count(contexts.size(), numbers) +
                     " sessions' contexts; the first stands for it";
  std::string differ;
  for (std::size_t i = 1; i < contexts.size(); ++i) {
    // Each later context is set against the first and not the one before it, as the first is the
    // one that stands for the output.
    const std::string list =
        DifferencesList(ContextDifferences(contexts.front(), contexts[i], numbers));
    // The index starts at 0 and the words at 1, so contexts[1] is called the 2nd. Contexts that
    // match the first are passed over.
    if (!list.empty()) differ += "; the " + Ordinal(i + 1) + " differs: " + list;
  }
  if (differ.empty()) return text + ", and the others say the same";
  return text + differ;
}

// BASE: base.json
// kind         NEW    BASE runs, median   NEW runs, median   NEW/BASE   95% CI   p   heap  verdict
// stream warm  fast   200, 189 µs         200, 121 µs        0.642 ...
std::string ComparisonTable(std::string_view baseName, const std::vector<NamedComparison>& rows,
                            const report::Numbers& numbers) {
  const std::string confidence = report::ConfidenceText(stats::kConfidence);
  std::vector<std::vector<std::string>> cells{{"kind", "NEW", "BASE runs, median",
                                               "NEW runs, median", "NEW/BASE", confidence + " CI",
                                               "p", "heap", "verdict"}};
  for (const NamedComparison& row : rows) {
    // The row only points at its comparison, which must be set and must outlive this call.
    const ActionComparison& c = *row.comparison;
    const stats::Comparison& r = c.result;
    // Four cells here and five from either branch below fill the nine columns of the heading. A
    // new column needs a cell in both branches.
    std::vector<std::string> line{Label(c.action, c.cold, c.tailSize, c.tailShown, numbers),
                                  report::TerminalText(row.name),
                                  report::Count(c.baseRuns, numbers) + ", " +
                                      report::SignificantMicroseconds(c.baseMedianUs, numbers),
                                  report::Count(c.newRuns, numbers) + ", " +
                                      report::SignificantMicroseconds(c.newMedianUs, numbers)};
    const std::string heap =
        c.heapDifference ? report::SignedBytes(*c.heapDifference, numbers) : "unknown";
    // A ratio can be there without an interval or a verdict. Such a row still shows it, with
    // "none" for the interval and p and the words for too few runs as its verdict.
    if (r.interval && r.verdict) {
      const report::RatioText shown =
          report::RatioWithInterval(r.ratio, r.interval->low, r.interval->high, numbers);
      line.insert(line.end(),
                  {shown.ratio, shown.low + "–" + shown.high, report::PValue(r.pValue, numbers),
                   heap, report::VerdictSentence(*r.verdict, "BASE", "NEW", stats::kConfidence)});
    } else {
      line.insert(line.end(), {report::Ratio(r.ratio, numbers), "none", "none", heap,
                               std::string(words::kTooFewRuns)});
    }
    cells.push_back(std::move(line));
  }
  return "BASE: " + report::TerminalText(baseName) + "\n" +
         report::Table(cells, report::LastColumn::Words, 2);
}

namespace {

// What differs, key by key with each side's value as the context line gave
// it: {"host":{"base":"ci-7","new":"ci-9"}} in JSON, "host: ci-7 → ci-9" in
// CSV; none when an output does not say what it ran on.
report::Value DifferingFacts(const std::optional<std::vector<ContextDifference>>& differences) {
  // No answer at all when a context is missing, whereas two equal contexts give "{}" in JSON and
  // an empty text in CSV.
  if (!differences) return {};
  report::Composite facts{"{", ""};
  // For the CSV text alone: a Value that holds neither text nor a whole number is a fact that was
  // not given.
  const auto plain = [](const report::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<std::int64_t>(&value)) return std::to_string(*number);
    return std::string("unknown");
  };
  for (const ContextDifference& d : *differences) {
    // The opening brace alone has size 1, so the first member gets no comma before it.
    if (facts.json.size() > 1) facts.json += ',';
    // Key and values go through AppendJsonValue, and only the punctuation between them is written
    // by hand.
    report::AppendJsonValue(facts.json, d.key);
    facts.json += ":{\"base\":";
    report::AppendJsonValue(facts.json, d.baseValue);
    facts.json += ",\"new\":";
    report::AppendJsonValue(facts.json, d.nextValue);
    facts.json += '}';
    facts.csv += (facts.csv.empty() ? "" : "; ") + std::string(d.key) + ": " + plain(d.baseValue) +
                 " → " + plain(d.nextValue);
  }
  facts.json += '}';
  return facts;
}

}  // namespace

// The fields of a measuring run's own comparison line, with BASE as a and
// NEW as b, the two files and their names, each side's runs and median, and
// what differs between where they ran.
std::vector<report::Field> ComparisonFields(const ActionComparison& c, const Sides& sides,
                                            const report::Numbers& numbers) {
  using report::ColumnName;
  // The a and b places hold the plain words base and new; which files those are is told by the
  // path and label fields further down.
  std::vector<report::Field> fields = {
      {ColumnName(report::kAction), std::string_view(c.action)},
      {ColumnName(report::kTailSize), c.tailSize},
      {report::ComparisonKey(report::kAction), std::string_view("base")},
      {ColumnName(report::kB), std::string_view("new")},
  };
  // The statistics take their keys from ComparisonKey, as the a field above does, while the other
  // fields use the plain column name. The values are moved out of a list that lives only for this
  // loop.
  for (report::Cell& cell : report::ResultCells(c.result, kMethod, stats::kConfidence))
    fields.push_back({report::ComparisonKey(cell.column), std::move(cell.value)});
  // An unknown heap difference stays an empty value, since 0 would claim that both sides grew
  // alike.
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
                    {ColumnName(report::kContextDiffers), DifferingFacts(sides.differences)},
                    {ColumnName(report::kText), Sentence(c, numbers)},
                    {ColumnName(report::kVersion), std::int64_t{report::kFormatVersion}},
                });
  return fields;
}

}  // namespace saved
