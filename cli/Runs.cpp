#include "Runs.h"

#include <QString>
#include <algorithm>
#include <numeric>

#include "Failure.h"
#include "TailRead.h"
#include "TextUtil.h"

namespace cli {
namespace {

// A label that keeps its text as the window's labels do, in a QString on the
// heap: the heap figure, taken after the time text is set, counts it as the
// window's does, where a short std::string would need no heap at all.
class Caption final : public probe::Caption {
 public:
  void SetText(std::string_view text) override {
    text_ = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  std::string Text() const { return text_.toStdString(); }

 private:
  QString text_;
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

Run Measure(Action action, const std::string& path, const std::string& separator,
            std::exception_ptr* raised) {
  Caption time, heap;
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
  if (raised) *raised = failure;
  return FromProbe(action, probe, time.Text(), heap.Text(), failure, path);
}

}  // namespace cli
