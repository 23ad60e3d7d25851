#pragma once

#include <string>
#include <vector>

#include "Options.h"
#include "Runs.h"
#include "Tally.h"

// The lines of the command line's output, a line at a time so that a reader
// sees each run as it ends. Text groups the digits of figures with Separator,
// as the window does; JSON gives an object a line; CSV is one table whose
// first column, "kind", tells run, summary and comparison rows apart.
namespace cli {

// What comes before the first line: the CSV header, nothing for the others.
std::string Header(Format format);

// Appends the line of a run. RunDigits: the digits the run counters of text
// take at the least, so that the columns of all actions line up.
void AppendRun(std::string& out, Format format, const Run& run, const std::string& separator,
               int runDigits);

std::string SummaryLine(Format format, const TallySummary& summary, const std::string& separator);
std::string ComparisonLine(Format format, const TallyComparison& comparison,
                           const std::string& separator);

// The lines text adds after the summaries: why a first run was shown apart,
// and a warning when many runs were outliers. Empty when there is nothing to say.
std::string TextNotes(const std::vector<TallySummary>& summaries);

}  // namespace cli
