#include "Runs.h"

#include <algorithm>
#include <numeric>

#include "Failure.h"
#include "TailRead.h"
#include "TextUtil.h"

namespace cli {
namespace {

// A label that keeps its text, as the window's labels do.
class Caption final : public probe::Caption {
 public:
  explicit Caption(std::string& text) : text_(text) {}
  void SetText(std::string_view text) override { text_ = text; }

 private:
  std::string& text_;
};

constexpr int kMakeMebibytes = 50;

// The data file the window writes: 50 mebibytes, the writer measured like the readers.
std::exception_ptr Make(const std::string& path, probe::Probe& probe) {
  probe.Start();
  try {
    textutil::MakeTextFile(path, kMakeMebibytes);
    probe.Finish();
    probe.NoteFileSize(std::int64_t{kMakeMebibytes} << 20);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

std::optional<double> Median(std::vector<std::int64_t> values) {
  if (values.empty()) return std::nullopt;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  if (values.size() % 2 == 1) return values[middle];
  const std::int64_t below = *std::max_element(values.begin(), values.begin() + middle);
  return (below + values[middle]) / 2.0;
}

}  // namespace

Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              const std::exception_ptr& failure, const std::string& path) {
  Run run;
  run.action = action;
  run.dataFile = path;
  run.fileSize = probe.FileSize();
  run.error = MessageOf(failure);
  if (const auto& figures = probe.Result()) {
    run.ok = !failure;
    run.timeText = std::move(timeText);
    run.heapText = std::move(heapText);
    run.elapsedUs = figures->elapsedUs;
    run.heapGrowth = figures->heapGrowth;
  }
  return run;
}

Run Measure(Action action, const std::string& path, const std::string& separator) {
  std::string timeText, heapText;
  Caption time(timeText), heap(heapText);
  probe::Probe probe(time, heap, separator);
  std::exception_ptr failure;
  try {
    switch (action) {
      case Action::Make:
        failure = Make(path, probe);
        break;
      case Action::Stream:
        failure = tailread::StreamTailRead(path, probe);
        break;
      case Action::Record:
        failure = tailread::RecordTailRead(path, probe);
        break;
    }
  } catch (...) {
    failure = std::current_exception();  // the record method's range error
  }
  return FromProbe(action, probe, std::move(timeText), std::move(heapText), failure, path);
}

Summary Summarize(Action action, const std::vector<Run>& runs) {
  Summary summary;
  summary.action = action;
  summary.runs = static_cast<int>(runs.size());
  std::vector<std::int64_t> times;
  for (const Run& run : runs) {
    summary.coldRuns += run.cold;
    if (!run.ok) continue;
    times.push_back(*run.elapsedUs);
    const std::int32_t heap = *run.heapGrowth;
    summary.minHeap = std::min(summary.minHeap.value_or(heap), heap);
    summary.maxHeap = std::max(summary.maxHeap.value_or(heap), heap);
  }
  summary.okRuns = static_cast<int>(times.size());
  if (times.empty()) return summary;
  const auto [least, most] = std::minmax_element(times.begin(), times.end());
  summary.minUs = *least;
  summary.maxUs = *most;
  summary.meanUs =
      static_cast<double>(std::accumulate(times.begin(), times.end(), std::int64_t{0})) /
      static_cast<double>(times.size());
  summary.medianUs = Median(std::move(times));
  if (summary.minHeap == summary.maxHeap) summary.heapGrowth = summary.minHeap;
  return summary;
}

}  // namespace cli
