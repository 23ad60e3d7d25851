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

// A click that could not tell the data file's place makes a failed run.
Run Unplaced(Action action, Failure failure) {
  Run run;
  run.action = action;
  run.failure = std::move(failure);
  return run;
}

}  // namespace

Clicks::Clicks(std::string dataFile) : dataFile_(std::move(dataFile)) {}

std::string Clicks::DataFile() const { return dataFile_.empty() ? rtl::DataFilePath() : dataFile_; }

Clicks::Place Clicks::Where() const {
  try {
    return {DataFile(), std::nullopt};
  } catch (...) {
    return {{}, rtl::CaughtReported()};
  }
}

const Run& Clicks::Keep(Run run) { return runs_.emplace_back(std::move(run)); }

// The make-file action measures nothing it shows: its run is timed for the
// report alone.
const Run& Clicks::Make(Cursor& cursor, const std::string& separator) {
  Place place = Where();
  if (place.failure) return Keep(Unplaced(Action::Make, std::move(*place.failure)));
  const Busy busy(cursor);
  return Keep(Measure(Action::Make, place.path, separator));
}

std::optional<Run> Clicks::Read(Action action, Cursor& cursor, probe::Caption& time,
                                probe::Caption& heap, const std::string& separator) {
  Place place = Where();
  if (place.failure) return Keep(Unplaced(action, std::move(*place.failure)));
  if (!rtl::FileExists(place.path)) return std::nullopt;
  const Busy busy(cursor);
  probe::Probe probe(time, heap, separator);
  tailread::Outcome outcome = InfoOf(action).read(place.path, probe, {}, tailread::kTailSize);
  return Keep(FromProbe(action, probe, time.Text(), heap.Text(), std::move(outcome), place.path));
}

}  // namespace session
