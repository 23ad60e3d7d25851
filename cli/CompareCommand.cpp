// compare: plain C++ over the reader of saved outputs, the same on Linux and
// on Windows.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Compare.h"
#include "Console.h"
#include "Escape.h"
#include "Formats.h"
#include "Platform.h"
#include "SavedCommands.h"

namespace cli {

// Notes go to stderr, so standard output carries nothing but comparison lines and can be piped or
// saved as it is.
void Note(const char* command, const std::string& text) {
  std::fprintf(stderr, "tailbench %s: %s\n", command, report::TerminalText(text).c_str());
}

namespace {

// What a compare run has in hand while it goes through the outputs.
struct Comparing {
  const CompareOptions& options;
  const saved::CompareResult& result;
  const report::Numbers& numbers;
  const report::LineFormat& format;

  // One NEW is said as it always was; several make one table in text.
  bool Several() const { return result.sets.size() > 2; }
  bool Text() const { return options.format == report::Format::Text; }
  // What a note on NEW I begins with: its name when there are several.
  std::string Prefix(std::size_t i) const {
    return Several() ? result.names[i] + ": " : std::string();
  }
};

// What compare writes, gathered before any of it is written, and the
// comparisons over the limit, said after it.
struct Said {
  std::string differences;                   // what differs between the contexts
  std::string lines;                         // the comparisons one a line
  bool headed = false;                       // lines has its format's header
  std::vector<saved::NamedComparison> rows;  // in text, with several NEWs
  std::vector<std::string> slower;
};

// An output of several sessions is said to be one, by its first context.
void NoteContexts(const Comparing& c) {
  for (std::size_t i = 0; i < c.result.sets.size(); ++i)
    if (const std::string note =
            saved::ContextsText(c.result.names[i], c.result.sets[i], c.numbers);
        !note.empty())
      Note("compare", note);
}

// One action of BASE against NEW I: a row of the table or a line in the
// format, and the note when it is slower than the limit.
void SayComparison(const Comparing& c, std::size_t i, const saved::ActionComparison& comparison,
                   const saved::Sides& sides, Said& said) {
  if (const std::string zero = saved::ZeroRunsText(comparison, c.numbers); !zero.empty())
    Note("compare", c.Prefix(i) + zero);
  if (c.Text() && c.Several()) {
    said.rows.push_back({c.result.names[i], &comparison});
  } else {
    const std::vector<report::Field> fields = saved::ComparisonFields(comparison, sides, c.numbers);
    if (!said.headed) said.lines += c.format.CompareHeader(fields);
    said.headed = true;
    said.lines += c.format.Compared(fields, saved::ComparisonText(comparison, c.numbers));
  }
  const std::optional<double>& limit = c.options.failIfSlowerPercent;
  if (limit && saved::SlowerThan(comparison, *limit))
    said.slower.push_back(c.Prefix(i) + saved::SlowerText(comparison, *limit, c.numbers));
}

// BASE against NEW I, after the notes of what was skipped; false when
// nothing could be compared, which its own line says, so that the other
// NEWs are compared all the same.
bool CompareSet(const Comparing& c, std::size_t i, Said& said) {
  const saved::SavedGroups& base = c.result.sets.front();
  const saved::SavedGroups& next = c.result.sets[i];
  const saved::Comparisons& comparisons = c.result.comparisons[i - 1];
  for (const saved::SkippedKind& skipped : comparisons.skipped)
    Note("compare", c.Prefix(i) + saved::SkippedText(skipped, c.numbers));
  if (comparisons.compared.empty()) {
    Note("compare", "nothing to compare: " + saved::NothingComparedText(c.result.names.front(),
                                                                        c.result.names[i], base,
                                                                        next, c.numbers));
    return false;
  }
  const auto differ = saved::ContextDifferences(base, next, c.numbers);
  if (differ)
    said.differences += saved::DifferencesText(c.Several() ? c.result.names[i] : "NEW", *differ);
  const saved::Sides sides{base, next, c.result.names.front(), c.result.names[i], differ};
  for (const saved::ActionComparison& comparison : comparisons.compared)
    SayComparison(c, i, comparison, sides, said);
  return true;
}

// All compare writes on standard output, in its order.
std::string Output(const Comparing& c, const Said& said) {
  std::string out = said.lines;
  if (!said.rows.empty())
    out += saved::ComparisonTable(c.result.names.front(), said.rows, c.numbers);
  if (!c.Text()) return out;
  // One NEW: the names above what is said of BASE and NEW, as the table has BASE's.
  if (!c.Several())
    return "BASE: " + report::TerminalText(c.result.names.front()) +
           ", NEW: " + report::TerminalText(c.result.names[1]) + "\n" + said.differences + out;
  return said.differences + out;
}

// The output, then the comparisons over the limit, which fail the run.
int Finish(const Comparing& c, const Said& said) {
  if (const int status = WriteOutput(Output(c, said)); status != kExitOk) return status;
  for (const std::string& line : said.slower) Note("compare", line);
  return said.slower.empty() ? kExitOk : kExitFailed;
}

}  // namespace

int CompareMain(const CompareOptions& options) {
  try {
    const saved::CompareResult result = saved::CompareFiles(options.files, options.labels);
    const report::Numbers numbers = UserNumbers();
    const std::unique_ptr<report::LineFormat> format = report::MakeFormat(options.format, numbers);
    const Comparing comparing{options, result, numbers, *format};
    NoteContexts(comparing);
    Said said;
    bool compared = false;
    for (std::size_t i = 1; i < result.sets.size(); ++i)
      compared = CompareSet(comparing, i, said) || compared;
    if (!compared) return kExitUsage;  // each NEW's line said why
    return Finish(comparing, said);
  } catch (const saved::InputError& error) {
    return InputFailure("compare", error.what());
  }
}

}  // namespace cli
