// compare: plain C++ over the reader of saved outputs, the same on Linux and
// on Windows.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Compare.h"
#include "Console.h"
#include "Escape.h"
#include "Formats.h"
#include "Platform.h"
#include "SavedCommands.h"

namespace cli {

void Note(const char* command, const std::string& text) {
  std::fprintf(stderr, "tailbench %s: %s\n", command, report::TerminalText(text).c_str());
}

int CompareMain(const CompareOptions& options) {
  try {
    const saved::CompareResult result = saved::CompareFiles(options.files, options.labels);
    const report::Numbers numbers = UserNumbers();
    const std::unique_ptr<report::LineFormat> format = report::MakeFormat(options.format, numbers);
    // One NEW is said as it always was; several make one table in text.
    const bool several = result.sets.size() > 2;
    const bool text = options.format == report::Format::Text;
    std::vector<saved::NamedComparison> rows;
    std::string differences, out;
    std::vector<std::string> slower;
    bool first = true, compared = false;
    // An output of several sessions is said to be one, by its first context.
    for (std::size_t i = 0; i < result.sets.size(); ++i)
      if (const std::string note = saved::ContextsText(result.names[i], result.sets[i], numbers);
          !note.empty())
        Note("compare", note);
    for (std::size_t i = 1; i < result.sets.size(); ++i) {
      const saved::SavedGroups& base = result.sets.front();
      const saved::SavedGroups& next = result.sets[i];
      const saved::Comparisons& comparisons = result.comparisons[i - 1];
      const std::string prefix = several ? result.names[i] + ": " : std::string();
      for (const saved::SkippedKind& skipped : comparisons.skipped)
        Note("compare", prefix + saved::SkippedText(skipped, numbers));
      // A NEW with nothing to compare is said and the others compared.
      if (comparisons.compared.empty()) {
        Note("compare", "nothing to compare: " + saved::NothingComparedText(result.names.front(),
                                                                            result.names[i], base,
                                                                            next, numbers));
        continue;
      }
      compared = true;
      const auto differ = saved::ContextDifferences(base, next, numbers);
      if (differ) differences += saved::DifferencesText(several ? result.names[i] : "NEW", *differ);
      for (const saved::ActionComparison& c : comparisons.compared) {
        if (const std::string zero = saved::ZeroRunsText(c, numbers); !zero.empty())
          Note("compare", prefix + zero);
        if (text && several) {
          rows.push_back({result.names[i], &c});
        } else {
          const std::vector<report::Field> fields = saved::ComparisonFields(
              c, {base, next, result.names.front(), result.names[i], differ}, numbers);
          if (first) out += format->CompareHeader(fields);
          first = false;
          out += format->Compared(fields, saved::ComparisonText(c, numbers));
        }
        if (options.failIfSlowerPercent && saved::SlowerThan(c, *options.failIfSlowerPercent))
          slower.push_back(prefix + saved::SlowerText(c, *options.failIfSlowerPercent, numbers));
      }
    }
    if (!compared) return kExitUsage;  // each NEW's line said why
    if (!rows.empty()) out += saved::ComparisonTable(result.names.front(), rows, numbers);
    // One NEW: the names above what is said of BASE and NEW, as the table has BASE's.
    if (text && !several)
      differences = "BASE: " + report::TerminalText(result.names.front()) +
                    ", NEW: " + report::TerminalText(result.names[1]) + "\n" + differences;
    if (text) out = differences + out;
    if (const int status = WriteOutput(out); status != kExitOk) return status;
    for (const std::string& line : slower) Note("compare", line);
    return slower.empty() ? kExitOk : kExitFailed;
  } catch (const saved::InputError& error) {
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
