#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FirstRun.h"
#include "Heap.h"
#include "SysUtils.h"
#include "TextUtil.h"
#include "Work.h"

namespace {

using bench::Reader;
using bench::Sample;

constexpr std::int32_t kDataSizeMB = 50;
constexpr double kWriterTarget = 3.0;
constexpr double kReaderTarget = 1.25;
// Fresh processes per reader: one is at the mercy of whatever else the
// machine is doing at that moment.
constexpr int kFirstRuns = 5;
// Long enough for a stable median on a busy two-core machine, short enough
// that the whole program stays well under two minutes.
constexpr double kReadMinSeconds = 1.0;
constexpr double kWriteMinSeconds = 1.5;

double Seconds(bench::Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A folder of its own under $TMPDIR or /tmp, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tailbench_bench.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder: " + pattern);
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The iteration times of the run Google Benchmark reports: each call of a
// benchmark starts afresh, and the last call is the one reported.
class Timings {
 public:
  void Restart() {
    seconds_.clear();
    heapTexts_.clear();
  }
  void Add(double seconds, const std::string& heapText = {}) {
    seconds_.push_back(seconds);
    if (!heapText.empty()) heapTexts_.insert(heapText);
  }
  bool Empty() const { return seconds_.empty(); }
  double Median() const {
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t mid = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  }
  double Mean() const {
    double sum = 0;
    for (double s : seconds_) sum += s;
    return sum / static_cast<double>(seconds_.size());
  }
  std::size_t Count() const { return seconds_.size(); }
  // Every distinct figure seen, so a figure that moves between runs shows.
  std::string HeapText() const {
    std::string text;
    for (const std::string& t : heapTexts_) text += (text.empty() ? "" : " / ") + t;
    return text.empty() ? "-" : text;
  }

 private:
  std::vector<double> seconds_;
  std::set<std::string> heapTexts_;
};

struct Paths {
  std::string data;     // the data file the readers read
  std::string written;  // the file the writer and its floor make over and over
};

struct Results {
  std::map<bench::Target, Timings> writer;
  std::map<bench::Target, Timings> writeFloor;
  std::map<bench::Target, Timings> writePerLine;
  std::map<Reader, Timings> alone;
  std::map<Reader, Timings> inTurn;
  std::map<Reader, Timings> first;
  std::map<Reader, std::size_t> lineBytes;
};

using WriteFunction = bench::Clock::duration (*)(const std::string&, std::int32_t, bench::Target);

void BM_Write(benchmark::State& state, WriteFunction write, bench::Target target,
              const Paths& paths, Timings& timings) {
  timings.Restart();
  for (auto _ : state) {
    try {
      const double seconds = Seconds(write(paths.written, kDataSizeMB, target));
      state.SetIterationTime(seconds);
      timings.Add(seconds);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * (std::int64_t{kDataSizeMB} << 20));
}

void BM_MakeTextFile(benchmark::State& state, bench::Target target, const Paths& paths,
                     Timings& timings) {
  BM_Write(state, bench::TimeMakeTextFile, target, paths, timings);
}

void BM_WriteFloor(benchmark::State& state, bench::Target target, const Paths& paths,
                   Timings& timings) {
  BM_Write(state, bench::TimeWriteFloor, target, paths, timings);
}

void BM_WritePerLine(benchmark::State& state, bench::Target target, const Paths& paths,
                     Timings& timings) {
  BM_Write(state, bench::TimeWritePerLine, target, paths, timings);
}

void BM_ReadTail(benchmark::State& state, Reader reader, const Paths& paths, Timings& timings) {
  timings.Restart();
  for (auto _ : state) {
    try {
      const Sample sample = bench::ReadTail(reader, paths.data);
      benchmark::DoNotOptimize(sample);
      state.SetIterationTime(Seconds(sample.elapsed));
      timings.Add(Seconds(sample.elapsed), sample.heapText);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
}

// All three readers in every iteration, each timed on its own: whatever else
// the machine does at the time weighs on the three alike, so their ratios
// hold up better than those of three runs one after another. Who goes first
// rotates, so none is always the one following a particular other.
void BM_TailReadsInTurn(benchmark::State& state, const Paths& paths,
                        std::map<Reader, Timings>& timings) {
  for (auto& [reader, t] : timings) t.Restart();
  std::size_t turn = 0;
  for (auto _ : state) {
    try {
      double total = 0;
      for (std::size_t k = 0; k < std::size(bench::kReaders); ++k) {
        const Reader reader = bench::kReaders[(turn + k) % std::size(bench::kReaders)];
        const Sample sample = bench::ReadTail(reader, paths.data);
        benchmark::DoNotOptimize(sample);
        total += Seconds(sample.elapsed);
        timings[reader].Add(Seconds(sample.elapsed), sample.heapText);
      }
      state.SetIterationTime(total);
      ++turn;
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
}

const char* ReadBenchmarkName(Reader reader) {
  switch (reader) {
    case Reader::Stream:
      return "BM_StreamTailRead";
    case Reader::Record:
      return "BM_RecordTailRead";
    case Reader::Floor:
      return "BM_PreadSplitFloor";
  }
  return "BM_?";
}

const char* TargetName(bench::Target target) {
  return target == bench::Target::ExistingFile ? "existing file" : "new file";
}

const char* TargetSuffix(bench::Target target) {
  return target == bench::Target::ExistingFile ? "/existing_file" : "/new_file";
}

void RegisterReaders(const Paths& paths, Results& results) {
  for (Reader reader : bench::kReaders) {
    benchmark::RegisterBenchmark(ReadBenchmarkName(reader),
                                 [reader, &paths, &timings = results.alone[reader]](auto& state) {
                                   BM_ReadTail(state, reader, paths, timings);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(kReadMinSeconds);
  }
  benchmark::RegisterBenchmark(
      "BM_TailReadsInTurn", [&](auto& state) { BM_TailReadsInTurn(state, paths, results.inTurn); })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond)
      ->MinTime(kReadMinSeconds);
}

void RegisterWriters(const Paths& paths, Results& results) {
  for (bench::Target target : {bench::Target::ExistingFile, bench::Target::NewFile}) {
    const std::string suffix = TargetSuffix(target);
    benchmark::RegisterBenchmark(("BM_MakeTextFile" + suffix).c_str(),
                                 [target, &paths, &timings = results.writer[target]](auto& state) {
                                   BM_MakeTextFile(state, target, paths, timings);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(kWriteMinSeconds);
    benchmark::RegisterBenchmark(("BM_WriteFloor" + suffix).c_str(),
                                 [target, &paths, &timings = results.writeFloor[target]](
                                     auto& state) { BM_WriteFloor(state, target, paths, timings); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(kWriteMinSeconds);
    benchmark::RegisterBenchmark(
        ("BM_WritePerLine" + suffix).c_str(),
        [target, &paths, &timings = results.writePerLine[target]](auto& state) {
          BM_WritePerLine(state, target, paths, timings);
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(kWriteMinSeconds);
  }
}

// Readers first: the writers leave dirty pages behind that the kernel may be
// writing back for a while.
void RegisterAll(const Paths& paths, Results& results) {
  RegisterReaders(paths, results);
  RegisterWriters(paths, results);
}

// Taken in turn, so a disturbance on the machine spreads over all readers.
void MeasureFirstRuns(const Paths& paths, Results& results) {
  for (int round = 0; round < kFirstRuns; ++round) {
    for (Reader reader : bench::kReaders) {
      const Sample sample = bench::FirstRunInFreshProcess(reader, paths.data);
      results.first[reader].Add(Seconds(sample.elapsed), sample.heapText);
    }
  }
}

void CountLineBytes(const Paths& paths, Results& results) {
  for (Reader reader : bench::kReaders) {
    results.lineBytes[reader] = bench::LineBytes(reader, paths.data);
  }
}

std::string Grouped(double value) { return rtl::FormatFloat("#,##0", value, ","); }

template <class Key>
const Timings* Find(const std::map<Key, Timings>& timings, Key key) {
  const auto t = timings.find(key);
  return t == timings.end() || t->second.Empty() ? nullptr : &t->second;
}

void PrintRatio(const std::string& name, const Timings* measured, const Timings* floor,
                double target) {
  if (!measured || !floor || measured->Empty() || floor->Empty()) {
    std::printf("  %-30s not measured\n", name.c_str());
    return;
  }
  const double ratio = measured->Median() / floor->Median();
  std::printf("  %s = %.2fx", name.c_str(), ratio);
  if (target > 0) {
    std::printf("   target <= %.2fx: %s", target, ratio <= target ? "met" : "MISSED");
  }
  std::printf("\n");
}

void PrintWriterRow(const std::string& name, const Timings* t) {
  if (!t) return;
  std::printf("  %-38s %6zu %8.1f ms %8.1f ms\n", name.c_str(), t->Count(), t->Median() * 1e3,
              t->Mean() * 1e3);
}

void PrintWriters(const Results& results) {
  std::printf("\nWriter, %d MiB\n  %-38s %6s %11s %11s\n", kDataSizeMB, "writer", "runs", "median",
              "mean");
  for (bench::Target target : {bench::Target::ExistingFile, bench::Target::NewFile}) {
    const Timings* writer = Find(results.writer, target);
    const Timings* floor = Find(results.writeFloor, target);
    if (!writer && !floor) continue;
    PrintWriterRow(std::string("MakeTextFile(path, 50), ") + TargetName(target), writer);
    const Timings* perLine = Find(results.writePerLine, target);
    PrintWriterRow(std::string("floor: write() per MiB, ") + TargetName(target), floor);
    PrintWriterRow(std::string("write() per line, ") + TargetName(target), perLine);
    PrintRatio("writer/floor", writer, floor, kWriterTarget);
    PrintRatio("write() per line/floor", perLine, floor, 0);
    PrintRatio("writer/write() per line", writer, perLine, 0);
  }
}

void PrintReaders(const char* title, const std::map<Reader, Timings>& timings,
                  const Results& results, double target) {
  const auto measured = [&](Reader reader) { return Find(timings, reader) != nullptr; };
  if (std::none_of(std::begin(bench::kReaders), std::end(bench::kReaders), measured)) return;
  std::printf("\n%s\n  %-8s %6s %11s %11s  %-22s %s\n", title, "reader", "runs", "median", "mean",
              "heap growth", "line bytes");
  for (Reader reader : bench::kReaders) {
    const Timings* t = Find(timings, reader);
    if (!t) continue;
    const auto bytes = results.lineBytes.find(reader);
    std::printf("  %-8s %6zu %8.1f us %8.1f us  %-22s %s\n", bench::NameOf(reader).data(),
                t->Count(), t->Median() * 1e6, t->Mean() * 1e6, t->HeapText().c_str(),
                bytes == results.lineBytes.end() ? "-" : Grouped(bytes->second).c_str());
  }
  for (Reader reader : {Reader::Stream, Reader::Record}) {
    PrintRatio(std::string(bench::NameOf(reader)) + "/floor", Find(timings, reader),
               Find(timings, Reader::Floor), target);
  }
}

void PrintTable(const Results& results) {
  std::printf(
      "\n==== tailbench: medians of the iterations reported; ratios compare medians ====\n");
  PrintWriters(results);
  PrintReaders("Last MiB into lines, warm, the three readers in turn (probe start to finish)",
               results.inTurn, results, kReaderTarget);
  // Runs taken seconds apart see different loads on a shared machine, so
  // these ratios are shown but not held to the target.
  PrintReaders("Last MiB into lines, warm, each reader in a benchmark of its own (no target)",
               results.alone, results, 0);
  PrintReaders("Last MiB into lines, first run in a fresh process (no target)", results.first,
               results, 0);
  std::printf(
      "\nRead floor: one pread of the last MiB (the file opened beforehand, untimed) and a"
      "\nmemchr split into std::vector<std::string>. Write floor: write() a MiB at a time."
      "\nExisting file: the writers truncate the file the last run left; new file: it is"
      "\nremoved beforehand, untimed."
      "\nLine bytes: the sum of the loaded lines' lengths (%s for the data file);"
      "\nheap growth: what the probe shows (for the floor, the same counter around it).\n",
      Grouped(double{textutil::kLineBodySize} * textutil::kLinesPerMB).c_str());
  std::fflush(stdout);
}

int RunAll() {
  const TempDir dir;
  const Paths paths{dir.File("tailbench.txt"), dir.File("written.txt")};
  textutil::MakeTextFile(paths.data, kDataSizeMB);
  Results results;
  // Before the benchmarks, while no writer has left pages for the kernel to
  // write back in the middle of them.
  MeasureFirstRuns(paths, results);
  RegisterAll(paths, results);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CountLineBytes(paths, results);
  PrintTable(results);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything allocates, as the program itself does.
  rtl::KeepHeapWarm();
  if (const auto code = bench::RunFirstIfAsked(argc, argv)) return *code;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    return RunAll();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tailbench_bench: %s\n", e.what());
    return 1;
  }
}
