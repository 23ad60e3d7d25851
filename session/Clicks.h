#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Actions.h"
#include "Probe.h"
#include "Runs.h"

namespace session {

// The busy cursor of the window a click runs in.
class Cursor {
 public:
  virtual void Busy() = 0;
  virtual void Default() = 0;

 protected:
  ~Cursor() = default;
};

// What a window does for its three buttons, whatever toolkit draws it. Each
// click that made a run is kept, for the window's report; so is a click that
// failed before it could make one. A click's failure comes back in its run:
// the window shows a failure marked as reported in its error report.
class Clicks {
 public:
  // DataFile: the data file to write and read instead of the program's own,
  // when not empty.
  explicit Clicks(std::string dataFile = {});

  // The data file in use; raises EInOutError when the program's own cannot
  // be told.
  std::string DataFile() const;
  const std::vector<Run>& Runs() const noexcept { return runs_; }

  // Writes the data file under the busy cursor; the run, kept.
  const Run& Make(Cursor& cursor, const std::string& separator);
  // Reads the data file's tail by Action's method, showing the figures
  // through Time and Heap: without a data file it does nothing and returns
  // nothing; else the run, kept.
  std::optional<Run> Read(Action action, Cursor& cursor, probe::Caption& time, probe::Caption& heap,
                          const std::string& separator);

 private:
  // The data file in use, or the failure to tell it.
  struct Place {
    std::string path;
    std::optional<Failure> failure;
  };
  Place Where() const;
  const Run& Keep(Run run);

  std::string dataFile_;
  std::vector<Run> runs_;
};

}  // namespace session
