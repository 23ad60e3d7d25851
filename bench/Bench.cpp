#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Actions.h"
#include "Heap.h"
#include "Stats.h"
#include "TempDir.h"
#include "TextUtil.h"
#include "Work.h"

namespace {

enum class Kind { Read, Write, FirstRun };

// One benchmark case: the work, and the least the same work can cost, which
// it is judged against.
struct Case {
  std::string name;
  Kind kind;
  bench::Work work;
  bench::Work floor;
  double target;  // the most the work may cost over its floor; 0 for none
};

constexpr double kReadTarget = 1.05;
constexpr double kWriteTarget = 1.05;

// Every read method of the program's action table, the writer, and each
// method's first run in a process of its own.
std::vector<Case> Cases() {
  std::vector<Case> cases;
  const auto reads = [](const auto& add) {
    for (const session::ActionInfo& info : session::Actions())
      if (info.read) add(std::string(info.name));
  };
  reads([&](const std::string& name) {
    cases.push_back(
        {"read/" + name, Kind::Read, bench::ReaderNamed(name), bench::FloorRead, kReadTarget});
  });
  cases.push_back({"write/MakeTextFile/fresh", Kind::Write, bench::MakeTextFileFresh,
                   bench::WritePerLineFresh, kWriteTarget});
  cases.push_back({"write/MakeTextFile/remake", Kind::Write, bench::MakeTextFileRemake,
                   bench::WritePerLineRemake, kWriteTarget});
  const auto first = [](std::string reader) {
    return [reader](const bench::Files& files) { return bench::FirstRead(reader, files); };
  };
  reads([&](const std::string& name) {
    cases.push_back({"first_run/" + name, Kind::FirstRun, first(name), first("floor"), 0});
  });
  return cases;
}

const std::vector<Case> kCases = Cases();

// A read takes a fraction of a millisecond, so a repetition holds many; a
// write of 50 MiB or a process start takes long enough for few. Together they
// keep the whole program around a minute on a busy two-core machine; Longer
// multiplies the repetitions.
struct Pace {
  int repetitions;
  benchmark::IterationCount iterations;
  benchmark::TimeUnit unit;
};

Pace PaceOf(Kind kind, int longer) {
  switch (kind) {
    case Kind::Read:
      return {15 * longer, 200, benchmark::kMicrosecond};
    case Kind::Write:
      return {12 * longer, 2, benchmark::kMillisecond};
    case Kind::FirstRun:
      return {6 * longer, 2, benchmark::kMillisecond};
  }
  return {longer, 1, benchmark::kMillisecond};
}

double Seconds(bench::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Every pair of a case, across its repetitions: the work's time and its
// floor's, measured one right after the other.
struct Pairs {
  std::vector<double> work, floor;
};

// The work and its floor take turns, each going first every other time, so
// that a change of the machine falls on both. The work's time is the
// library's; the floor's, in the same unit, is its counter.
void Measure(benchmark::State& state, bench::Work work, bench::Work floor, benchmark::TimeUnit unit,
             const bench::Files& files, Pairs& pairs) {
  double floorSeconds = 0;
  bool floorFirst = false;
  for (auto _ : state) {
    try {
      double floorTime = 0;
      if (floorFirst) floorTime = Seconds(floor(files));
      const double seconds = Seconds(work(files));
      if (!floorFirst) floorTime = Seconds(floor(files));
      pairs.work.push_back(seconds);
      pairs.floor.push_back(floorTime);
      floorSeconds += floorTime;
      state.SetIterationTime(seconds);
      floorFirst = !floorFirst;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  state.counters["floor"] = floorSeconds / static_cast<double>(state.iterations()) *
                            benchmark::GetTimeUnitMultiplier(unit);
}

// The library's own table, one median row a case, without the settings
// every name would repeat; keeps why a case failed.
class MedianReporter final : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  bool ReportContext(const Context& context) override {
    Context shorter = context;
    shorter.name_field_width = 0;
    for (const Case& c : kCases) {
      shorter.name_field_width =
          std::max(shorter.name_field_width, c.name.size() + std::strlen("_median"));
    }
    return ConsoleReporter::ReportContext(shorter);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (Run run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.error_occurred) {
        // Every repetition fails alike: one line says it.
        if (!failures_.emplace(name, run.error_message).second) continue;
      } else if (run.aggregate_name != "median") {
        continue;
      }
      benchmark::BenchmarkName shortName;
      shortName.function_name = name;
      run.run_name = shortName;
      shown.push_back(std::move(run));
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  // Why a case failed; none when it did not.
  std::optional<std::string> FailureOf(const std::string& name) const {
    const auto found = failures_.find(name);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string> failures_;
};

std::string Shown(double seconds, Kind kind) {
  const bool micro = PaceOf(kind, 1).unit == benchmark::kMicrosecond;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", seconds * (micro ? 1e6 : 1e3), micro ? "us" : "ms");
  return text;
}

// Bounds are printed rounded outwards at three decimals and the verdict is
// decided on them as printed, so that an interval shown within its target is
// never judged over it, nor the other way.
constexpr double kDigits = 1000;
double Down(double bound) { return std::floor(bound * kDigits) / kDigits; }
double Up(double bound) { return std::ceil(bound * kDigits) / kDigits; }

// Met when the whole interval is within the target, missed when the whole
// of it is over, else the pairs cannot tell yet.
const char* Verdict(const std::optional<stats::Interval>& interval, double target) {
  if (!interval) return "undecided, run longer";
  if (Up(interval->high) <= target) return "met";
  if (Down(interval->low) > target) return "missed";
  return "undecided, run longer";
}

void PrintJudged(const Case& c, const Pairs& pairs) {
  const stats::Comparison judged = stats::ComparePaired(pairs.floor, pairs.work);
  std::printf("%-26s %6zu %10s %10s  %.3fx  ", c.name.c_str(), pairs.work.size(),
              Shown(stats::Median(pairs.work), c.kind).c_str(),
              Shown(stats::Median(pairs.floor), c.kind).c_str(), judged.ratio);
  if (judged.interval) {
    std::printf("%.3f-%.3f  ", Down(judged.interval->low), Up(judged.interval->high));
  } else {
    std::printf("%-11s  ", "none");
  }
  if (c.target > 0) {
    std::printf("%s (target <= %.3fx)\n", Verdict(judged.interval, c.target), c.target);
  } else {
    std::printf("reported, no target\n");
  }
}

void PrintVerdicts(const MedianReporter& reporter, const std::map<std::string, Pairs>& pairs) {
  std::printf("\n%-26s %6s %10s %10s  %6s  %-11s  %s\n", "case", "pairs", "time", "floor", "ratio",
              "95% CI", "verdict");
  for (const Case& c : kCases) {
    if (const auto failure = reporter.FailureOf(c.name)) {
      std::printf("%-26s failed: %s\n", c.name.c_str(), failure->c_str());
      continue;
    }
    const auto found = pairs.find(c.name);
    if (found == pairs.end() || found->second.work.size() < 2) continue;  // left out by a filter
    PrintJudged(c, found->second);
  }
  std::printf(
      "\nEach case runs in pairs with its floor, the two taking turns to go first. time and\n"
      "floor: the medians of their runs; ratio: the median of the pairs' ratios, with its\n"
      "95%% distribution-free interval, bounds rounded outwards. A target is met when the\n"
      "whole interval is within it, missed when the whole of it is over; else the pairs\n"
      "cannot tell yet: run longer (make bench LONGER=4). Floors do the same work with\n"
      "nothing of the program's: a reader opens the file, learns its size with fstat, seeks\n"
      "with lseek, reads the last MiB and splits it on CR, LF and NUL in one pass over\n"
      "aligned 64-byte blocks; a writer makes the same bytes with one write() of a 1,024-byte\n"
      "line a call, to a new file (fresh) or over a whole data file it truncates inside the\n"
      "time (remake); a first run is the read floor's first run. A read method's time is its\n"
      "probe's, from its start to its finish, the figure the program shows; the floor's spans\n"
      "the same work. Readers read a warm %d-MiB data file. The library's table above gives\n"
      "the medians of repetitions; its CPU column counts a case's work and its floor.\n",
      bench::kDataSizeMB);
}

int RunAll(int longer) {
  const testing_support::TempDir dir;
  const bench::Files files{dir.Path("tailbench.txt"), dir.Path("written.txt")};
  textutil::MakeTextFile(files.data, bench::kDataSizeMB);
  bench::CheckFloorRead(files);
  std::map<std::string, Pairs> pairs;
  for (const Case& c : kCases) {
    const Pace pace = PaceOf(c.kind, longer);
    benchmark::RegisterBenchmark(c.name.c_str(), Measure, c.work, c.floor, pace.unit,
                                 std::cref(files), std::ref(pairs[c.name]))
        ->UseManualTime()
        ->Unit(pace.unit)
        ->Iterations(pace.iterations)
        ->Repetitions(pace.repetitions)
        ->ReportAggregatesOnly(true);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintVerdicts(reporter, pairs);
  return 0;
}

// --longer=N, the benchmark's own option, taken out before the library
// reads the rest; 0 when it is malformed.
int TakeLonger(int& argc, char** argv) {
  constexpr std::string_view kOption = "--longer=";
  int longer = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with(kOption)) {
      argv[kept++] = argv[i];
      continue;
    }
    const std::string_view value = arg.substr(kOption.size());
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), longer);
    if (error != std::errc() || end != value.data() + value.size() || longer < 1 || longer > 100)
      return 0;
  }
  argc = kept;
  return longer;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything allocates, as the program itself does.
  rtl::KeepHeapWarm();
  const int longer = TakeLonger(argc, argv);
  if (longer == 0) {
    std::fprintf(stderr, "tailbench_bench: --longer takes a whole number from 1 to 100\n");
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  try {
    return RunAll(longer);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tailbench_bench: %s\n", e.what());
    return 1;
  }
}
