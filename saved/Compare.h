#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Cells.h"
#include "SavedRuns.h"
#include "Stats.h"
#include "TailRead.h"
#include "Words.h"

// `tailbench compare BASE.json NEW.json`: is NEW faster than BASE?
namespace saved {

inline constexpr std::size_t kLeastRunsToCompare = stats::kLeastMedianRuns;
// The comparison's method as machine-readable outputs name it.
inline constexpr std::string_view kMethod = "medians";

// The read runs of one action of one kind (warm or cold) in one saved output:
// a number a run, so that a million runs take megabytes, not gigabytes.
struct RunGroup {
  std::string action;
  bool cold = false;
  std::int64_t tailSize = tailread::kTailSize;  // outputs without one read the default
  std::vector<double> measuredUs;               // the ok measured runs, in their order
  std::vector<double> warmupUs;                 // ok warm-up runs, kept only when asked for
  std::size_t failedRuns = 0;                   // runs that did not end well, warm-up or not
  std::optional<std::int32_t> leastHeap;        // of the ok measured runs
  // What the ok measured runs that say read, a count of runs each amount: a
  // run's bytes_read, or else its tail or the whole file where that is shorter.
  std::map<std::int64_t, std::size_t> readBytes;
  std::optional<std::int64_t> fileSize;  // the data file's, when every run gave the same
  bool manyFileSizes = false;
  // The first measured run of each session, where its summary set it apart
  // (session::FirstApart): out of MeasuredUs, as out of the summary's figures.
  std::vector<double> firstApartUs;
  // Where the session being read began in MeasuredUs, and how its first
  // measured run ended, if one came.
  std::size_t sessionStart = 0;
  std::optional<bool> sessionFirstOk;
};

// A saved output as compare and plot use it, read a run at a time: its read
// runs grouped by action and kind in the order they first appear (the
// writer's runs left out), the comparisons the measuring run printed, and the
// data file's size when every run gave the same one.
class SavedGroups : public SavedRunsVisitor {
 public:
  explicit SavedGroups(std::string path, bool keepWarmup = false)
      : path(std::move(path)), keepWarmup_(keepWarmup) {}
  void Run(const SavedRun& run) override;
  // The first context stands for the output: its own comes before its runs.
  // A later one (sessions appended with >>) begins another session.
  void Context(const SavedContext& context) override;
  // Ends the session being read: each group's first run set apart as its
  // summary did. ReadGroups calls it at the end of the input.
  void EndSession();
  void Comparison(const SavedComparison& comparison) override;
  void Model(const SavedModel& model) override { models.push_back(model); }
  void Crossover(const SavedCrossover& crossover) override { crossovers.push_back(crossover); }

  // True when the runs of one action sought more than one tail: a sweep.
  bool Sweep() const;

  std::string path;  // as the user named it
  std::optional<SavedContext> context;
  std::vector<SavedContext> contexts;  // every session's, in order; context is the first
  std::vector<RunGroup> groups;
  std::vector<SavedComparison> comparisons;
  std::vector<SavedModel> models;
  std::vector<SavedCrossover> crossovers;
  std::optional<std::int64_t> fileSize;
  bool manyFileSizes = false;

 private:
  bool keepWarmup_;
};

// Reads the saved output at Path ("-": standard input); throws InputError.
SavedGroups ReadGroups(const std::string& path, bool keepWarmup = false);

// One read action of one kind in both outputs.
struct ActionComparison {
  std::string action;
  bool cold = false;
  std::int64_t tailSize = tailread::kTailSize;
  std::size_t baseRuns = 0, newRuns = 0;            // ok runs, warm-up runs left out
  std::size_t baseZeroRuns = 0, newZeroRuns = 0;    // of them, those that took 0 µs
  std::size_t baseApartRuns = 0, newApartRuns = 0;  // first runs set apart, not counted
  double baseMedianUs = 0, newMedianUs = 0;
  bool tailShown = false;                      // the outputs read more than one tail: say which
  std::optional<std::int64_t> heapDifference;  // NEW's least heap growth less BASE's
  stats::Comparison result;                    // NEW / BASE
};

// An action and kind that could not be compared, and why.
struct SkippedKind {
  enum class Reason { OnlyInBase, OnlyInNew, TooFewRuns, ReadsDiffer };
  std::string action;
  bool cold = false;
  std::int64_t tailSize = tailread::kTailSize;
  Reason reason = Reason::TooFewRuns;
  std::size_t baseRuns = 0, newRuns = 0;  // the runs with a time above 0
  bool tailShown = false;
  // OnlyInBase, OnlyInNew: the tails the other output read of this action and kind.
  std::vector<std::int64_t> otherTails;
  // ReadsDiffer: what each side's runs read (their median) and of what file.
  std::int64_t baseRead = 0, newRead = 0;
  std::optional<std::int64_t> baseFileSize, newFileSize;
};

struct Comparisons {
  std::vector<ActionComparison> compared;
  std::vector<SkippedKind> skipped;
};

// Every read action, kind and tail size in either output, warm with warm,
// cold with cold and a tail with the same tail, in BASE's order and then NEW's: compared when both
// have at least kLeastRunsToCompare ok runs that took more than 0 µs (a time of 0 has no logarithm,
// so such runs stay out of the ratio) and their runs read as much, else skipped. Runs read as much
// unless both sides say what they read and their medians differ in words (a tail of 16 MiB read
// whole from an 8 MiB file against one of 16 MiB from a larger file). Sorts the groups' measured
// times.
Comparisons CompareGroups(SavedGroups& base, SavedGroups& next);

// Why two outputs had nothing to compare: "no read action of one kind with
// enough runs in both" (and that read the same amount, where some did not),
// or that the tails they read differ and which. The names are the outputs'
// labels.
std::string NothingComparedText(const std::string& baseName, const std::string& nextName,
                                const SavedGroups& base, const SavedGroups& next,
                                const report::Numbers& numbers);

// A fact of two outputs' contexts that differs: its key in the context
// line, what the text calls it, each side's value in words, and as the
// context line gave it.
struct ContextDifference {
  std::string_view key;
  std::string_view what;
  std::string base, next;
  report::Value baseValue, nextValue;
};
// What differs between two contexts, fact by fact, as the text shows the
// facts: a difference that does not show in the words (a few KiB of memory
// in 23.5 GiB) is none.
std::vector<ContextDifference> ContextDifferences(const SavedContext& base,
                                                  const SavedContext& next,
                                                  const report::Numbers& numbers = {});
// The same of two outputs' first contexts; none when either output does not
// say what it ran on.
std::optional<std::vector<ContextDifference>> ContextDifferences(
    const SavedGroups& base, const SavedGroups& next, const report::Numbers& numbers = {});
// For an output of several sessions: that it holds several contexts, that
// its first stands for it, and what the later ones say otherwise; empty
// for one context or none.
std::string ContextsText(std::string_view name, const SavedGroups& output,
                         const report::Numbers& numbers = {});
// "host ci-7 → ci-9; file system ext4 (/dev/sda1) → tmpfs (tmpfs)", the
// facts of one kind together; empty when nothing differs.
std::string DifferencesList(const std::vector<ContextDifference>& differences);
// "fast differs from BASE: " and that list, a line; empty when nothing differs.
std::string DifferencesText(std::string_view name,
                            const std::vector<ContextDifference>& differences);

// The saved outputs read, BASE first (regular files at once, a pipe after
// the other inputs; "-" is standard input), and every kind each NEW shares
// with BASE compared. Throws InputError.
struct CompareResult {
  std::vector<SavedGroups> sets;         // BASE, then each NEW
  std::vector<std::string> names;        // what the outputs call each: SetNames
  std::vector<Comparisons> comparisons;  // one a NEW
};
CompareResult CompareFiles(const std::vector<std::string>& paths,
                           const std::vector<std::string>& labels);

// The line saying why a kind was skipped ("stream cold: skipped, ...").
std::string SkippedText(const SkippedKind& skipped, const report::Numbers& numbers);
// The line saying how many runs of 0 µs stayed out of the ratio; empty for none.
std::string ZeroRunsText(const ActionComparison& comparison, const report::Numbers& numbers);

// Whether NEW is slower than BASE by more than Percent at the comparison's
// confidence: its interval's low end above 1 + Percent / 100.
bool SlowerThan(const ActionComparison& comparison, double percent);
// The line saying so: "stream warm: NEW is slower than BASE by more than 5%
// at 95% (CI from 1.062)".
std::string SlowerText(const ActionComparison& comparison, double percent,
                       const report::Numbers& numbers);

// The comparison as text: the sentence, then each side's runs and median.
std::string ComparisonText(const ActionComparison& comparison, const report::Numbers& numbers);
// Several NEWs' comparisons as one table, a row a NEW and kind under a
// heading, BASE named above it.
struct NamedComparison {
  std::string_view name;  // the NEW's
  const ActionComparison* comparison;
};
std::string ComparisonTable(std::string_view baseName, const std::vector<NamedComparison>& rows,
                            const report::Numbers& numbers);

// BASE and one NEW, their names and what differs between their contexts.
struct Sides {
  const SavedGroups& base;
  const SavedGroups& next;
  std::string_view baseName, nextName;
  const std::optional<std::vector<ContextDifference>>& differences;
};
// The comparison's fields in the words of a run's own comparison line, BASE
// as a and NEW as b, with the two files and their names and the keys of
// their contexts that differ, for the machine-readable formats.
std::vector<report::Field> ComparisonFields(const ActionComparison& comparison, const Sides& sides,
                                            const report::Numbers& numbers);

}  // namespace saved
