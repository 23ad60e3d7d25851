#pragma once

#include <CLI/CLI.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Options.h"

// Every option of every command as CLI11 reads them: the measuring command
// line with its actions, and compare and plot as its commands. One set of
// options, and the help made from it.
namespace cli {

// What parsing fills in before it becomes a request.
struct Parsed {
  Options options;
  std::vector<std::string> actions;
  std::string format, order;
  std::string tailSize, fileSize, lineLength;  // as given, checked
  double duration = 0;
  std::string compareFormat;
  double failIfSlower = -1;  // below 0: not given
  std::vector<std::string> compareFiles, compareLabels;
  PlotOptions plot;
  // The first check that failed, in the program's words, and whose option it was.
  std::string said;
  Command saidOf = Command::Measure;
};

class Syntax {
 public:
  // What the syntax is for: the help shows every option, every command and
  // every text; a parse shows none of the texts, and has only the options
  // and commands its arguments name, so that a measuring run builds no more
  // of the parser than it reads. An argument that names nothing the syntax
  // has names nothing the whole syntax has either: CLI11 reads the arguments
  // alike.
  class Scope {
   public:
    static Scope ForHelp();
    // Arguments must outlive the scope.
    static Scope ForParse(const std::vector<std::string>& arguments);

    bool Help() const { return !arguments_; }
    // True when the syntax has Name, an option's long name or a command's.
    bool Has(std::string_view name) const;

   private:
    explicit Scope(const std::vector<std::string>* arguments) : arguments_(arguments) {}
    const std::vector<std::string>* arguments_;  // null: the help's, with everything
  };

  // Into receives what a parse finds; it must outlive the syntax.
  Syntax(Parsed& into, const Scope& scope);

  // Command must be one the scope has.
  CLI::App& Of(Command command);
  const CLI::App& Of(Command command) const;
  // The command a parse met, Measure when none.
  Command Chosen() const;
  // True when Argument is an option of the measuring command line whose
  // value is the next argument.
  bool TakesValue(std::string_view argument) const;
  bool NamesCommand(std::string_view argument) const;

  // The names an option (or the actions' positional) takes from a table,
  // for the manual page and the completions; null for an option that takes
  // any value. Only the help's scope notes them.
  using ChoiceNames = std::map<const CLI::Option*, std::vector<std::string>>;
  const std::vector<std::string>* ChoicesOf(const CLI::Option& option) const;

  CLI::App app;

 private:
  CLI::App* compare_ = nullptr;
  CLI::App* plot_ = nullptr;
  CLI::App* clean_ = nullptr;
  ChoiceNames choices_;
};

// compare's verdicts as it says them, listed: "NEW is faster", "BASE is
// faster" or "no difference at 95%".
std::string CompareVerdicts();

// The long name of each option of the measuring command line.
inline const std::string kDataFile = "--data-file";
inline const std::string kRepeat = "--repeat";
inline const std::string kDuration = "--duration";
inline const std::string kWarmup = "--warmup";
inline const std::string kOrder = "--order";
inline const std::string kSummaryOnly = "--summary-only";
inline const std::string kCold = "--cold";
inline const std::string kFormat = "--format";
inline const std::string kTailSize = "--tail-size";
inline const std::string kFileSize = "--file-size";
inline const std::string kLineLength = "--line-length";
// The names of compare's and plot's inputs.
inline const std::string kLabel = "--label";
// compare's gate.
inline const std::string kFailIfSlower = "--fail-if-slower";
inline constexpr double kMaxSlowerPercent = 1e6;

}  // namespace cli
