/*
 * Carries out a window's clicks and keeps a run for each, including those that fail. The work goes
 * through Recorded, which adds a run when an exception left none and then passes the exception on
 * to the caller.
 */
#include "Clicks.h"

#include "SysUtils.h"

namespace session {
namespace {

// The busy cursor for as long as the guard lives; the default cursor comes
// back however the work ends.
class Busy {
 public:
  explicit Busy(Cursor& cursor) : cursor_(cursor) { cursor_.Busy(); }
  ~Busy() { cursor_.Default(); }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Cursor& cursor_;
};

}  // namespace

Clicks::Clicks(std::string dataFile) : dataFile_(std::move(dataFile)) {}

std::string Clicks::DataFile() const { return dataFile_.empty() ? rtl::DataFilePath() : dataFile_; }

template <class Work>
void Clicks::Recorded(Action action, Work work) {
  // The count tells whether the work kept its own run before throwing; if it did, no second one is
  // added.
  const std::size_t before = runs_.size();
  try {
    work();
  } catch (...) {
    if (runs_.size() == before) {
      Run run;
      run.action = action;
      run.failure = FailureOf(std::current_exception());
      runs_.push_back(std::move(run));
    }
    throw;
  }
}

// The make-file action measures nothing it shows: its run is timed for the
// report alone.
void Clicks::Make(Cursor& cursor, const std::string& separator) {
  Recorded(Action::Make, [&] {
    const Busy busy(cursor);
    std::exception_ptr failure;
    // The run is kept before its failure is raised, so Recorded finds it.
    runs_.push_back(Measure(Action::Make, DataFile(), separator, &failure));
    if (failure) std::rethrow_exception(failure);
  });
}

std::optional<Run> Clicks::Read(Action action, Cursor& cursor, probe::Caption& time,
                                probe::Caption& heap, const std::string& separator) {
  std::optional<Run> made;
  Recorded(action, [&] {
    // Asked for inside Recorded, so a failure to tell the path is kept as a run too.
    const std::string path = DataFile();
    // Leaves before the cursor or captions are touched; no run is kept and the caller gets
    // nothing.
    if (!rtl::FileExists(path)) return;
    const Busy busy(cursor);
    probe::Probe probe(time, heap, separator);
    // A failure the method returns stays in the run alone; one it throws is also raised again once
    // the run is kept.
    std::exception_ptr failure, escaped;
    try {
      failure = InfoOf(action).read(path, probe, {}, tailread::kTailSize);
    } catch (...) {
      failure = escaped = std::current_exception();
    }
    made = FromProbe(action, probe, time.Text(), heap.Text(), failure, path);
    runs_.push_back(*made);
    if (escaped) std::rethrow_exception(escaped);
  });
  return made;
}

}  // namespace session
