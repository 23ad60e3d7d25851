#include "Runs.h"

#include "Exceptions.h"
#include "HeldCaption.h"
#include "TextUtil.h"

namespace session {
namespace {

constexpr int kMakeMebibytes = 50;

// The data file the window writes: 50 mebibytes, the writer measured like
// the readers. Its failures reach the window's error report.
tailread::Outcome Make(const std::string& path, probe::Probe& probe) {
  try {
    probe.Start();
    textutil::MakeTextFile(path, kMakeMebibytes);
    probe.Finish();
    probe.Notes().fileSize = std::int64_t{kMakeMebibytes} << 20;
  } catch (...) {
    return rtl::CaughtReported();
  }
  return std::nullopt;
}

bool Changed(const probe::ReadNotes& notes) {
  if (notes.expected && notes.bytesRead && *notes.bytesRead < *notes.expected) return true;
  return notes.fileSize && notes.endSize && *notes.fileSize != *notes.endSize;
}

}  // namespace

Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              tailread::Outcome outcome, const std::string& path) {
  const probe::ReadNotes& notes = probe.Notes();
  Run run;
  run.action = action;
  run.dataFile = path;
  run.fileSize = notes.fileSize;
  run.bytesRead = notes.bytesRead;
  run.lines = notes.lines;
  run.failure = std::move(outcome);
  if (const auto& figures = probe.Result()) {
    run.timeText = std::move(timeText);
    run.heapText = std::move(heapText);
    run.elapsedNs = figures->elapsedNs;
    run.heapGrowth = figures->heapGrowth;
    if (run.Ok() && Changed(notes)) run.failure = rtl::EFileChanged().AsFailure();
  }
  return run;
}

Run Measure(Action action, const std::string& path, const std::string& separator) {
  probe::HeldCaption time, heap;
  probe::Probe probe(time, heap, separator);
  const tailread::ReadMethod read = InfoOf(action).read;
  tailread::Outcome outcome = read ? read(path, probe, {}) : Make(path, probe);
  return FromProbe(action, probe, time.Text(), heap.Text(), std::move(outcome), path);
}

}  // namespace session
