/*
 * Builds the report in two passes over the runs, because a run's line needs its action's total and
 * the widest count, known only once all are counted.
 */
#include "TextReport.h"

#include <algorithm>
#include <map>

#include "Tally.h"
#include "Text.h"

namespace report {

std::string TextReport(std::vector<session::Run> runs, const Numbers& numbers) {
  std::map<session::Action, std::vector<session::Run>> byAction;
  for (session::Run& run : runs) {
    auto& done = byAction[run.action];
    run.run = static_cast<int>(done.size()) + 1;
    done.push_back(run);
  }
  std::size_t most = 0;
  for (const auto& [action, done] : byAction) most = std::max(most, done.size());
  // With 12 runs of one action and 3 of another, every line gets 2 digits.
  const int runDigits = static_cast<int>(std::to_string(most).size());
  std::string report;
  for (session::Run& run : runs) {
    run.runs = static_cast<int>(byAction[run.action].size());
    std::string line = TextLine(run, numbers, runDigits);
    // Inserted before the line's last character, so the line end stays last.
    if (run.failure) line.insert(line.size() - 1, "  " + run.failure->Message());
    report += line;
  }
  for (const auto& [action, done] : byAction) {
    if (done.size() < 2) continue;
    session::Tally tally(action, done.size());
    for (const session::Run& run : done) tally.Add(run);
    report += TextSummary(Summarize(tally, 0), numbers);
  }
  return report;
}

}  // namespace report
