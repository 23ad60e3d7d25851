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
  if (options.base == "-" && options.next == "-")
    return UsageError("compare", "standard input (-) can be read only once");
  try {
    const saved::CompareResult result = saved::CompareFiles(options.base, options.next);
    const report::Numbers numbers = UserNumbers();
    for (const saved::SkippedKind& skipped : result.comparisons.skipped)
      Note("compare", saved::SkippedText(skipped, numbers));
    if (result.comparisons.compared.empty()) {
      return InputFailure("compare",
                          "nothing to compare: " + saved::InputName(result.base.path) + " and " +
                              saved::InputName(result.next.path) +
                              " have no read action of one kind with enough runs in both");
    }
    const std::unique_ptr<report::LineFormat> format = report::MakeFormat(options.format, numbers);
    std::string text;
    std::vector<std::string> slower;
    for (const saved::ActionComparison& c : result.comparisons.compared) {
      if (const std::string zero = saved::ZeroRunsText(c, numbers); !zero.empty())
        Note("compare", zero);
      const std::vector<report::Field> fields =
          saved::ComparisonFields(c, result.base, result.next, numbers);
      if (&c == &result.comparisons.compared.front()) text += format->CompareHeader(fields);
      text += format->Compared(fields, saved::ComparisonText(c, numbers));
      if (options.failIfSlowerPercent && saved::SlowerThan(c, *options.failIfSlowerPercent))
        slower.push_back(saved::SlowerText(c, *options.failIfSlowerPercent, numbers));
    }
    if (const int status = WriteOutput(text); status != kExitOk) return status;
    for (const std::string& line : slower) Note("compare", line);
    return slower.empty() ? kExitOk : kExitFailed;
  } catch (const saved::InputError& error) {
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
