#pragma once

#include <string>

#include "Options.h"

namespace cli {

// Runs the actions Options asks for on the data file at Path and prints
// them, their summaries and comparisons; returns the exit status.
int RunSession(const Options& options, const std::string& path);

// What the command line says on stderr: "tailbench: " and the message.
void Complain(std::string_view message);

// Standard output a line at a time, so that each run shows as it ends and an
// interruption never cuts a line. False when the output cannot take the
// text: a reader that left is noticed silently, any other cause is said on
// stderr.
class Printer {
 public:
  bool Print(std::string_view text);
  bool BrokenPipe() const { return brokenPipe_; }

 private:
  bool brokenPipe_ = false;
};

}  // namespace cli
