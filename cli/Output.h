#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Runs.h"

// The text lines of runs and the text report the window copies. Separator
// groups the digits of figures, as the window does.
namespace cli {

// The thousands separator of the user's locale, which the figures are grouped
// with in the window and in text.
std::string GroupSeparator();

// The text line of a run. RunDigits: the digits the run counters take at
// the least, so that the columns of actions run a different number of times
// line up.
std::string TextLine(const Run& run, const std::string& separator, int runDigits = 0);

// Runs in the order they were made, numbered per action, then a summary for
// each action that ran more than once.
std::string TextReport(std::vector<Run> runs, const std::string& separator);

}  // namespace cli
