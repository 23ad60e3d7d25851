#pragma once

#include <string>

#include "Machine.h"

namespace report {

// What a measuring run's outputs begin with, so that a reader can judge
// whether two of them can be set side by side: the program, when it started,
// what it was asked and the machine it ran on.
struct RunContext {
  std::string version;   // the program's: "1.0.0"
  std::string started;   // UTC, ISO 8601
  std::string dataFile;  // as the runs name it
  std::string options;   // the arguments as given, quoted where a shell would need it
  rtl::MachineFacts machine;
};

}  // namespace report
