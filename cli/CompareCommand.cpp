// compare: plain C++ over the reader of saved outputs, the same on Linux and
// on Windows.
#include <cstdio>
#include <string>
#include <vector>

#include "Compare.h"
#include "Console.h"
#include "Escape.h"
#include "Platform.h"
#include "SavedCommands.h"

namespace cli {

void Note(const char* command, const std::string& text) {
  std::fprintf(stderr, "tailbench %s: %s\n", command, report::TerminalText(text).c_str());
}

namespace {

// What each NEW is called in the text: NEW when it is the only one.
std::string NewName(const saved::CompareResult& result, std::size_t i) {
  return result.sets.size() == 2 ? std::string("NEW") : result.names[i];
}

}  // namespace

int CompareMain(const CompareOptions& options) {
  try {
    const saved::CompareResult result = saved::CompareFiles(options.files, options.labels);
    const report::Numbers numbers = UserNumbers();
    std::vector<saved::NamedComparison> rows;
    std::string differences;
    std::string text;
    std::vector<std::string> slower;
    for (std::size_t i = 1; i < result.sets.size(); ++i) {
      const saved::SavedGroups& base = result.sets.front();
      const saved::SavedGroups& next = result.sets[i];
      const saved::Comparisons& comparisons = result.comparisons[i - 1];
      const std::string prefix = result.sets.size() == 2 ? std::string() : result.names[i] + ": ";
      for (const saved::SkippedKind& skipped : comparisons.skipped)
        Note("compare", prefix + saved::SkippedText(skipped, numbers));
      if (comparisons.compared.empty()) {
        return InputFailure("compare", "nothing to compare: " + saved::InputName(base.path) +
                                           " and " + saved::InputName(next.path) +
                                           " have no read action of one kind with enough runs "
                                           "in both");
      }
      const auto differ = saved::ContextDifferences(base, next);
      if (differ) differences += saved::DifferencesText(NewName(result, i), *differ);
      for (const saved::ActionComparison& c : comparisons.compared) {
        if (const std::string zero = saved::ZeroRunsText(c, numbers); !zero.empty())
          Note("compare", prefix + zero);
        if (options.format == CompareFormat::Json) {
          text += ComparisonJson(c, {base, next, result.names.front(), result.names[i], differ},
                                 numbers);
        } else if (result.sets.size() == 2) {
          text += ComparisonText(c, numbers);
        } else {
          rows.push_back({result.names[i], &c});
        }
        if (options.failIfSlowerPercent && saved::SlowerThan(c, *options.failIfSlowerPercent))
          slower.push_back(prefix + saved::SlowerText(c, *options.failIfSlowerPercent, numbers));
      }
    }
    if (!rows.empty()) text += saved::ComparisonTable(result.names.front(), rows, numbers);
    if (options.format == CompareFormat::Text) text = differences + text;
    if (const int status = WriteOutput(text); status != kExitOk) return status;
    for (const std::string& line : slower) Note("compare", line);
    return slower.empty() ? kExitOk : kExitFailed;
  } catch (const saved::InputError& error) {
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
