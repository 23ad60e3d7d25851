#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Runs.h"

// The three output formats of the command line, a line at a time so that a
// reader sees each run as it ends, and the text report the window copies.
// Separator groups the digits of figures in text, as the window does.
namespace cli {

// The thousands separator of the user's locale, which the figures are grouped
// with in the window and in text.
std::string GroupSeparator();

// What comes before the first run: the CSV header, nothing for the others.
std::string Header(Format format);
// RunDigits: the digits the run counters of text take at the least, so that
// the columns of actions run a different number of times line up.
std::string Line(Format format, const Run& run, const std::string& separator, int runDigits = 0);
// Empty for CSV, which has a row a run only.
std::string Line(Format format, const Summary& summary, const std::string& separator);

// Runs in the order they were made, numbered per action, a failed one with
// its cause, then a summary for each action that ran more than once.
std::string TextReport(std::vector<Run> runs, const std::string& separator);

}  // namespace cli
