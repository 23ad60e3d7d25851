/*
 * Carries out one run of an action under a probe and turns what was noted into a Run. Measure
 * calls the action's read function, or Make when it has none; FromProbe then joins the outcome
 * with the probe's figures and notes.
 */
#include "Runs.h"

#include "Failure.h"
#include "HeldCaption.h"
#include "TextUtil.h"

namespace session {
namespace {

// The data file, the writer measured like the readers. Its failures reach
// the window's error report.
tailread::Outcome Make(const std::string& path, const Sizes& sizes, probe::Probe& probe) {
  try {
    probe.Start();
    textutil::MakeSizedTextFile(path, sizes.file, sizes.line);
    probe.Finish();
    // Reached only once the file is made; an exception skips this and Finish.
    probe.Notes().fileSize = sizes.file;
  } catch (...) {
    return rtl::CaughtReported();
  }
  return std::nullopt;
}

// A value that was not noted counts as no change. The second test catches a file that grew from
// 1000 to 1200 bytes though the whole tail was read.
bool Changed(const probe::ReadNotes& notes) {
  if (notes.expected && notes.bytesRead && *notes.bytesRead < *notes.expected) return true;
  return notes.fileSize && notes.endSize && *notes.fileSize != *notes.endSize;
}

}  // namespace

Run FromProbe(Action action, const probe::Probe& probe, std::string timeText, std::string heapText,
              tailread::Outcome outcome, const std::string& path, std::int64_t tailSize) {
  const probe::ReadNotes& notes = probe.Notes();
  Run run;
  run.action = action;
  if (action != Action::Make) run.tailSize = tailSize;
  run.dataFile = path;
  run.fileSize = notes.fileSize;
  run.bytesRead = notes.bytesRead;
  run.lines = notes.lines;
  run.failure = std::move(outcome);
  // Without a result the time text stays "---" and the other figures stay empty.
  if (const auto& figures = probe.Result()) {
    run.timeText = std::move(timeText);
    run.heapText = std::move(heapText);
    run.elapsedNs = figures->elapsedNs;
    run.heapGrowth = figures->heapGrowth;
    // An earlier failure keeps its own reason, since only a run that went well so far is checked.
    if (run.Ok() && Changed(notes)) run.failure = rtl::FailureOf(rtl::Reason::FileChanged);
  }
  return run;
}

Run Measure(Action action, const std::string& path, const std::string& separator,
            const Sizes& sizes) {
  probe::HeldCaption time, heap;
  probe::Probe probe(time, heap, separator);
  const tailread::ReadMethod read = InfoOf(action).read;
  tailread::Outcome outcome = read ? read(path, probe, {}, sizes.tail) : Make(path, sizes, probe);
  Run run =
      FromProbe(action, probe, time.Text(), heap.Text(), std::move(outcome), path, sizes.tail);
  if (action == Action::Make) run.lineLength = sizes.line;
  return run;
}

}  // namespace session
