/*
 * Carries out one action under a probe and turns the outcome into a Run. Measure brings what the
 * work returned and what it threw together in one exception_ptr, and FromProbe makes the failure
 * from it, beside the probe's notes and figures. Without an exception, the notes themselves can
 * still make the run a failure.
 */
#include "Runs.h"

#include "Exceptions.h"
#include "HeldCaption.h"
#include "TextUtil.h"

namespace session {
namespace {

// The data file, the writer measured like the readers.
std::exception_ptr Make(const std::string& path, const Sizes& sizes, probe::Probe& probe) {
  // Outside the try, so anything thrown here is caught in Measure instead.
  probe.Start();
  try {
    textutil::MakeSizedTextFile(path, sizes.file, sizes.line);
    probe.Finish();
    probe.Notes().fileSize = sizes.file;
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// A missing note is no sign of change: each test needs both of its values. With 1000 bytes
// expected, 900 read means the file changed.
bool Changed(const probe::ReadNotes& notes) {
  if (notes.expected && notes.bytesRead && *notes.bytesRead < *notes.expected) return true;
  return notes.fileSize && notes.endSize && *notes.fileSize != *notes.endSize;
}

}  // namespace

Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              const std::exception_ptr& raised, const std::string& path, std::int64_t tailSize) {
  const probe::ReadNotes& notes = probe.Notes();
  Run run;
  run.action = action;
  if (action != Action::Make) run.tailSize = tailSize;
  run.dataFile = path;
  run.fileSize = notes.fileSize;
  run.bytesRead = notes.bytesRead;
  run.lines = notes.lines;
  if (raised) run.failure = FailureOf(raised);
  // Without figures the texts keep their defaults and the check for a changed file is skipped.
  if (const auto& figures = probe.Result()) {
    run.timeText = std::move(timeText);
    run.heapText = std::move(heapText);
    run.elapsedNs = figures->elapsedNs;
    run.heapGrowth = figures->heapGrowth;
    // What the work raised takes precedence, so its cause is not replaced by the changed file.
    if (!raised && Changed(notes)) {
      run.failure = FailureOf(std::make_exception_ptr(rtl::EFileChanged()));
    }
  }
  return run;
}

Run Measure(Action action, const std::string& path, const std::string& separator,
            std::exception_ptr* raised, const Sizes& sizes) {
  probe::HeldCaption time, heap;
  probe::Probe probe(time, heap, separator);
  std::exception_ptr failure;
  try {
    const tailread::ReadMethod read = InfoOf(action).read;
    // An action with no read method in its table entry is carried out as a make.
    failure = read ? read(path, probe, {}, sizes.tail) : Make(path, sizes, probe);
  } catch (...) {
    failure = std::current_exception();  // the record method's range error
  }
  if (raised) *raised = failure;
  Run run = FromProbe(action, probe, time.Text(), heap.Text(), failure, path, sizes.tail);
  if (action == Action::Make) run.lineLength = sizes.line;
  return run;
}

}  // namespace session
