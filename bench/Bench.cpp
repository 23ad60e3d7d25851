#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Actions.h"
#include "Heap.h"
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
constexpr double kWriteTarget = 1.10;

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
  // What the writer would cost handing each line over in two parts.
  cases.push_back(
      {"write/writev_2_parts", Kind::Write, bench::WritevPerLine, bench::WritePerLineFresh, 0});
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
// keep the whole program well under a minute on a busy two-core machine.
struct Pace {
  int repetitions;
  benchmark::IterationCount iterations;
  benchmark::TimeUnit unit;
};

Pace PaceOf(Kind kind) {
  switch (kind) {
    case Kind::Read:
      return {15, 200, benchmark::kMicrosecond};
    case Kind::Write:
      return {9, 2, benchmark::kMillisecond};
    case Kind::FirstRun:
      return {5, 2, benchmark::kMillisecond};
  }
  return {1, 1, benchmark::kMillisecond};
}

double Seconds(bench::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The work and its floor take turns, each going first every other time. The
// work's time is the case's; the floor's, in the same unit, is its counter.
void Measure(benchmark::State& state, bench::Work work, bench::Work floor, benchmark::TimeUnit unit,
             const bench::Files& files) {
  double floorSeconds = 0;
  bool floorFirst = false;
  for (auto _ : state) {
    try {
      if (floorFirst) floorSeconds += Seconds(floor(files));
      const double seconds = Seconds(work(files));
      if (!floorFirst) floorSeconds += Seconds(floor(files));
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
// every name would repeat; keeps the medians for the verdicts.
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
      } else if (run.aggregate_name == "median") {
        const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
        const double seconds = run.GetAdjustedRealTime() / multiplier;
        const double floorSeconds = run.counters["floor"].value / multiplier;
        medians_[name] = {seconds, floorSeconds, seconds / floorSeconds};
      } else {
        continue;
      }
      benchmark::BenchmarkName shortName;
      shortName.function_name = name;
      run.run_name = shortName;
      shown.push_back(std::move(run));
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  struct Median {
    double seconds;
    double floorSeconds;
    double ratio;  // of the two medians
  };
  // The medians of a case's repetitions; none when it failed or did not run.
  std::optional<Median> MedianOf(const std::string& name) const {
    const auto found = medians_.find(name);
    if (found == medians_.end()) return std::nullopt;
    return found->second;
  }
  // Why a case failed; none when it did not.
  std::optional<std::string> FailureOf(const std::string& name) const {
    const auto found = failures_.find(name);
    if (found == failures_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, Median> medians_;
  std::map<std::string, std::string> failures_;
};

std::string Shown(double seconds, Kind kind) {
  const bool micro = PaceOf(kind).unit == benchmark::kMicrosecond;
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", seconds * (micro ? 1e6 : 1e3), micro ? "us" : "ms");
  return text;
}

// The verdict is decided on the ratio exactly as printed, so that a figure
// shown as within its target is never judged over it, nor the other way.
constexpr double kRatioDigits = 1000;

double AsPrinted(double ratio) { return std::round(ratio * kRatioDigits) / kRatioDigits; }

void PrintVerdicts(const MedianReporter& reporter) {
  std::printf("\n%-26s %10s %10s  %6s  %s\n", "case", "time", "floor", "ratio", "verdict");
  for (const Case& c : kCases) {
    if (const auto failure = reporter.FailureOf(c.name)) {
      std::printf("%-26s failed: %s\n", c.name.c_str(), failure->c_str());
      continue;
    }
    const auto median = reporter.MedianOf(c.name);
    if (!median) continue;  // left out by a filter
    const double ratio = AsPrinted(median->ratio);
    std::printf("%-26s %10s %10s  %.3fx  ", c.name.c_str(), Shown(median->seconds, c.kind).c_str(),
                Shown(median->floorSeconds, c.kind).c_str(), ratio);
    if (c.target > 0) {
      std::printf("%s (target <= %.3fx)\n", ratio <= c.target ? "met" : "MISSED", c.target);
    } else {
      std::printf("reported, no target\n");
    }
  }
  std::printf(
      "\nMedians of repetitions; ratio: the median time over the floor's median, the verdict\n"
      "decided on the ratio as printed. Floors do the same work with nothing of the\n"
      "program's: a reader opens the file, learns its size with fstat, seeks with lseek, reads\n"
      "the last MiB and splits it on CR, LF and NUL with the C library's memchr; a writer\n"
      "makes the same bytes with one write() of a 1,024-byte line a call, to a new file\n"
      "(fresh) or over a whole data file it truncates inside the time (remake); a first run\n"
      "is the read floor's first run. Readers read a warm %d-MiB data file. The CPU column\n"
      "counts a case's work and its floor together.\n",
      bench::kDataSizeMB);
}

int RunAll() {
  const testing_support::TempDir dir;
  const bench::Files files{dir.Path("tailbench.txt"), dir.Path("written.txt")};
  textutil::MakeTextFile(files.data, bench::kDataSizeMB);
  for (const Case& c : kCases) {
    const Pace pace = PaceOf(c.kind);
    benchmark::RegisterBenchmark(c.name.c_str(), Measure, c.work, c.floor, pace.unit,
                                 std::cref(files))
        ->UseManualTime()
        ->Unit(pace.unit)
        ->Iterations(pace.iterations)
        ->Repetitions(pace.repetitions)
        ->ReportAggregatesOnly(true);
  }
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintVerdicts(reporter);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything allocates, as the program itself does.
  rtl::KeepHeapWarm();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    return RunAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tailbench_bench: %s\n", e.what());
    return 1;
  }
}
