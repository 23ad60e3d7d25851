/*
 * Builds the CLI11 description of the command line: the measuring options on the top-level app,
 * with compare, plot and clean as subcommands. Parsing writes straight into the fields of the
 * Parsed it is given, and a refused value leaves its own sentence there for the usage error. A
 * Scope decides how much is built: everything, with help texts, for --help, or only what the
 * arguments mention for a parse. After the parse, Chosen tells which command was used and Of gives
 * its app. Parsed is held by reference, so it must outlive the Syntax.
 */
#include "Syntax.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <memory>
#include <utility>

#include "Choices.h"
#include "HelpFormat.h"
#include "Sizes.h"
#include "Stats.h"
#include "TextUtil.h"
#include "Words.h"

namespace cli {
namespace {

// Plain comparisons, which no locale changes and which take bytes above 127 as they are, where
// std::isdigit would need a cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Both spellings in one string, as CLI11 takes them. Scope::Has compares whole names and would
// find neither in the arguments, so this option is added without asking it.
const std::string kOutput = "-o,--output";

// A check of a value; it may rewrite the value it accepts.
using Check = std::function<bool(std::string&)>;

// Check, whose failure is told in the program's words rather than CLI11's.
// CLI11's own checks are not used: each makes its description, a Range even
// with a string stream, at every start, for a help text that never shows it.
CLI::Validator Worded(Check check, std::function<std::string(const std::string&)> words,
                      Parsed& into, Command command = Command::Measure) {
  // CLI11 takes an empty string from a validator as acceptance and any other as a failure, so
  // "rejected" serves only as a signal; the sentence for the user goes into Said. The lambda keeps
  // a reference to Into and runs during the parse, long after this function has returned.
  return CLI::Validator(
      [check = std::move(check), words = std::move(words), &into,
       command](std::string& value) -> std::string {
        // Copied first because the check may rewrite the value before refusing it: "000" for
        // --repeat has become "0" by then, and the message should quote what was typed.
        const std::string given = value;
        if (check(value)) return {};
        // The first refusal wins, together with the command it belongs to, so a later one cannot
        // replace the message.
        if (into.said.empty()) {
          into.said = words(given);
          into.saidOf = command;
        }
        return "rejected";
      },
      "");
}

// An empty value is refused explicitly, since all_of is true for an empty range.
bool AllDigits(std::string_view value) {
  return !value.empty() && std::all_of(value.begin(), value.end(), IsDigit);
}

// Digits only, from Least to Most, with leading zeros dropped: CLI11 would
// read "010" as octal.
Check WholeNumber(int least, int most) {
  return [least, most](std::string& value) {
    if (!AllDigits(value)) return false;
    // For "010" the first other digit is at 1, which leaves "10". For "000" there is none, and the
    // limit of size - 1 keeps one zero, so the text never becomes empty.
    value.erase(0, std::min(value.find_first_not_of('0'), value.size() - 1));
    long long number = 0;
    const auto [end, failed] = std::from_chars(value.data(), value.data() + value.size(), number);
    // A number too long for long long comes back as an error from from_chars and is refused like
    // one out of range.
    return failed == std::errc() && number >= least && number <= most;
  };
}

// A plain decimal number from Least to Most: no sign, no exponent, no "inf".
Check Decimal(double least, double most) {
  return [least, most](std::string& value) {
    // The characters are filtered first because from_chars by itself would accept a minus sign, an
    // exponent and "inf".
    if (value.empty() ||
        !std::all_of(value.begin(), value.end(), [](char c) { return IsDigit(c) || c == '.'; }))
      return false;
    double number = 0;
    const char* last = value.data() + value.size();
    const auto [end, failed] = std::from_chars(value.data(), last, number);
    // The whole text must be used: "1.2.3" passes the filter above, but from_chars stops at the
    // second point. A lone "." fails as no number at all.
    return failed == std::errc() && end == last && number >= least && number <= most;
  };
}

// One of a table's names.
template <typename Table>
Check OneOf(const Table& table) {
  // The check runs after this function has returned, so it holds the table object by value and not
  // a reference to the argument. Names are compared exactly, case included.
  return [table](std::string& value) {
    return std::any_of(table.begin(), table.end(),
                       [&](const auto& choice) { return choice.name == value; });
  };
}

// Makes Option take one of Table's names, refusing any other in the
// program's words, and notes the names in Noted when there is one.
template <typename Table>
void TakesOneOf(CLI::Option* option, const Table& table, const std::string& what, Parsed& into,
                Syntax::ChoiceNames* noted, Command command = Command::Measure) {
  option->check(Worded(OneOf(table), UnknownChoice(what, table), into, command));
  // Keyed by the option's address, which stays good as long as the app that owns the option does.
  if (noted) (*noted)[option] = NamesOf(table);
}

std::string Quoted(const std::string& value) { return "'" + value + "'"; }

// This help text and those below are functions so that an ordinary parse does not build them:
// their callers ask for them only when help is wanted. They take their limits from the same
// constants as the checks, so a changed limit changes both.
std::string RepeatHelp() {
  return "Run each read action N times (1 to " + std::to_string(session::kMaxRepeat) +
         "; default 1); make runs once, first. Two or more read actions run in N rounds of one "
         "run each, their order turning from round to round.";
}

std::string DurationHelp() {
  return "Instead of " + kRepeat + ": run rounds until SECONDS have passed (at most " +
         std::to_string(session::kMaxRepeat) + " rounds).";
}

std::string WarmupHelp() {
  return "Run each read action N times more before the measured runs (0 to " +
         std::to_string(session::kMaxWarmup) +
         "; default 0); they are shown as warm-up and count in no figure.";
}

std::string TailSizeHelp() {
  return "Read the last SIZE bytes of the data file (default " + SizeWritten(tailread::kTailSize) +
         "; K, M and G, or k, m and g, are binary multiples); a file shorter than SIZE is read "
         "whole. A list (4K,64K,1M) or a range (4K..64M, each size four times the last; "
         "4K..64M:2 doubles; the last size is the one named) is a sweep: each size runs its own "
         "rounds, summaries and comparison, then each method's cost is fitted as a fixed cost "
         "plus a cost per MiB, and the sizes where the methods part are given. Given twice, "
         "like any option, the last counts: name a sweep's sizes in one list.";
}

std::string FileSizeHelp() {
  return "The size of the file make writes (0 to " + SizeWritten(textutil::kMaxFileSize) +
         "; default " + SizeWritten(textutil::kDefaultFileSize) +
         "; K, M and G, or k, m and g, are binary multiples).";
}

// N counts the whole line: with N = 10 it is seven '*', one '#' and the two bytes of CR LF.
std::string LineLengthHelp() {
  return "The length of the lines make writes, CR LF included (" +
         std::to_string(textutil::kMinLineLength) + " to " +
         std::to_string(textutil::kMaxLineLength) + "; default " +
         std::to_string(textutil::kLineSize) +
         "): N - 3 '*', one '#', CR LF. A file size that is not a whole number of lines ends "
         "with a shorter last line, the end of a whole one.";
}

// A size option read as text and checked here, turned into bytes later.
void AddSizes(CLI::App& app, Parsed& into, const Syntax::Scope& scope) {
  const bool help = scope.Help();
  if (scope.Has(kTailSize)) {
    // The value is read once to accept it and, when refused, a second time for the sentence.
    // std::get is right there because the words are asked for only after the check has found no
    // list in the same text.
    app.add_option(kTailSize, into.tailSize, help ? TailSizeHelp() : "")
        ->type_name("SIZE")
        ->check(Worded(
            [](std::string& v) {
              return std::holds_alternative<std::vector<std::int64_t>>(TailSizesNamed(v));
            },
            [](const std::string& v) { return std::get<std::string>(TailSizesNamed(v)); }, into));
  }
  if (scope.Has(kFileSize)) {
    // Zero is accepted: an empty file is a size that make may be asked for.
    app.add_option(kFileSize, into.fileSize, help ? FileSizeHelp() : "")
        ->type_name("SIZE")
        ->check(Worded(
            [](std::string& v) { return SizeNamed(v, 0, textutil::kMaxFileSize).has_value(); },
            [](const std::string& v) {
              return kFileSize + " takes a size from 0 to " + SizeWritten(textutil::kMaxFileSize) +
                     ", in bytes or with K, M or G (binary multiples), not " + Quoted(v) + ".";
            },
            into));
  }
  if (scope.Has(kLineLength)) {
    app.add_option(kLineLength, into.lineLength, help ? LineLengthHelp() : "")
        ->type_name("N")
        ->check(Worded(
            [](std::string& v) {
              // Read by SizeNamed like the other sizes, with the line's own limits, so the option
              // keeps its text here as they do.
              return SizeNamed(v, textutil::kMinLineLength, textutil::kMaxLineLength).has_value();
            },
            [](const std::string& v) {
              return kLineLength + " takes a whole number of bytes from " +
                     std::to_string(textutil::kMinLineLength) + " (a '#' and CR LF) to " +
                     std::to_string(textutil::kMaxLineLength) + ", not " + Quoted(v) + ".";
            },
            into));
  }
}

void AddMeasuringOptions(CLI::App& app, Parsed& into, const Syntax::Scope& scope,
                         Syntax::ChoiceNames* noted) {
  Options& o = into.options;
  const bool help = scope.Help();
  // Each option is added only if the scope has it. During a parse that means only if the arguments
  // mention it, which keeps a start from building options nobody used.
  if (scope.Has(kDataFile)) {
    app.add_option(kDataFile, o.dataFile,
                   "The data file to write and read, instead of the one named below (the window "
                   "takes it too).")
        ->type_name("PATH")
        ->check(Worded([](std::string& v) { return !v.empty(); },
                       [](const std::string&) { return kDataFile + " needs a path."; }, into));
  }
  // Stays null when this option is not built; the duration option below looks at it.
  CLI::Option* repeat = nullptr;
  if (scope.Has(kRepeat)) {
    // A transform and not a check: CLI11 gives a check a copy of the value and drops what it
    // changes, so the leading zeros removed by WholeNumber would come back and "010" would be read
    // as octal.
    repeat = app.add_option(kRepeat, o.plan.repeat, help ? RepeatHelp() : "")
                 ->type_name("N")
                 ->transform(Worded(
                     WholeNumber(1, session::kMaxRepeat),
                     [](const std::string& v) {
                       return kRepeat + " takes a whole number from 1 to " +
                              std::to_string(session::kMaxRepeat) + ", not " + Quoted(v) + ".";
                     },
                     into));
  }
  if (scope.Has(kDuration)) {
    // The least value is the smallest normal positive double, which refuses 0 while letting any
    // practical fraction of a second through. The seconds are kept in Into and not in the plan.
    CLI::Option* duration =
        app.add_option(kDuration, into.duration, help ? DurationHelp() : "")
            ->type_name("SECONDS")
            ->check(Worded(
                Decimal(std::numeric_limits<double>::min(), session::kMaxDuration),
                [](const std::string& v) {
                  return kDuration + " takes seconds above 0, up to " +
                         std::to_string(static_cast<long long>(session::kMaxDuration)) + ", not " +
                         Quoted(v) + ".";
                },
                into));
    // The two ways to say how long to run exclude each other. When no argument mentions the repeat
    // option there is none to exclude, and the call is skipped.
    if (repeat) duration->excludes(repeat);
  }
  if (scope.Has(kWarmup)) {
    // A transform for the same reason as the repeat option; unlike that one it takes 0, which
    // means no warm-up.
    app.add_option(kWarmup, o.plan.warmup, help ? WarmupHelp() : "")
        ->type_name("N")
        ->transform(Worded(
            WholeNumber(0, session::kMaxWarmup),
            [](const std::string& v) {
              return kWarmup + " takes a whole number from 0 to " +
                     std::to_string(session::kMaxWarmup) + ", not " + Quoted(v) + ".";
            },
            into));
  }
  if (scope.Has(kOrder)) {
    // Only the name is stored, already checked against the table; it still has to be turned into
    // the order it stands for.
    TakesOneOf(app.add_option(kOrder, into.order, help ? HelpOf(Orders()) : "")->type_name("ORDER"),
               Orders(), "order", into, noted);
  }
  if (scope.Has(kSummaryOnly)) {
    app.add_flag(kSummaryOnly, o.summaryOnly,
                 "Print only the summaries and the comparison, not every run.");
  }
  if (scope.Has(kCold)) {
    app.add_flag(kCold, o.plan.cold,
                 "Before every read run, drop the data file from the page cache, and check that "
                 "it is gone.");
  }
  AddSizes(app, into, scope);
  if (scope.Has(kFormat)) {
    TakesOneOf(app.add_option(kFormat, into.format, help ? HelpOf(report::Formats()) : "")
                   ->type_name("FORMAT"),
               report::Formats(), "format", into, noted);
  }
  // The positional arguments are the actions. TakeAll replaces the app's default of keeping the
  // last value, so every action given is kept, in its order. It is added without asking the scope,
  // because a positional has no name to look for in the arguments.
  TakesOneOf(
      app.add_option("action", into.actions)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll),
      session::Actions(), "action", into, noted);
}

// --label NAME, one name an occurrence, as often as there are inputs.
void AddLabels(CLI::App& command, std::vector<std::string>& labels, const char* help) {
  // Without allow_extra_args(false) an option that fills a vector takes the arguments after it
  // too, and "--label A BASE.json" would swallow the file as a second name. TakeAll then collects
  // the names of the separate occurrences in order.
  command.add_option(kLabel, labels, help)
      ->type_name("NAME")
      ->allow_extra_args(false)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void AddCompareHelp(CLI::App& compare) {
  // The formatter and the footer matter only when help is printed, so SetUpCompare leaves them out
  // of a parse.
  compare.formatter(std::make_shared<HelpFormat>(
      std::vector<std::string>{"tailbench compare [options] BASE.json NEW.json..."}, "Arguments",
      std::vector<HelpEntry>{{"BASE.json", "The runs compared with (tailbench --format json)."},
                             {"NEW.json...", "The runs compared, each with BASE."}}));
  compare.footer(
      "Reads two or more outputs of tailbench --format json (a file, a pipe, or - for standard "
      "input; warm-up runs left out) and, for each NEW and each read action it shares with BASE, "
      "warm with warm and cold with cold, says how long NEW took against BASE (several NEWs: one "
      "table, a row each): the ratio of the medians with Price and "
      "Bonett's distribution-free 95% interval, which holds when the two differ in spread and "
      "shape, the verdict (" +
      CompareVerdicts() +
      ") and the difference of the least heap growth. Each action needs "
      "at least 5 ok runs above 0 µs on each side; one that has not is skipped with a line on "
      "stderr. Where the outputs say what they ran on, a line says what differs between BASE "
      "and each NEW: host, system, CPU, memory, file system, version, options.\n"
      "Exit status: 0 compared, 1 the output could not be written or, with --fail-if-slower, "
      "NEW is slower by more than it allows, 2 a usage error or input that cannot be read or "
      "has nothing to compare.");
}

// Once the command is named, all its options are added: a subcommand takes only the help flag and
// not the whole scope. Refusals here carry Command::Compare, so that the usage error names the
// right command.
void SetUpCompare(CLI::App& compare, Parsed& into, bool help, Syntax::ChoiceNames* noted) {
  if (help) AddCompareHelp(compare);
  compare.set_version_flag("-v,--version", VersionText(),
                           "Print the program's name and version and exit.");
  // The help lists one phrase for each format, taken from the format table, so a format added
  // there shows up here too.
  std::vector<std::string> helps;
  for (const report::FormatInfo& f : report::Formats()) helps.emplace_back(f.compareHelp);
  TakesOneOf(compare.add_option(kFormat, into.compareFormat, help ? Listed(helps) + "." : "")
                 ->type_name("FORMAT"),
             report::Formats(), "format", into, noted, Command::Compare);
  // Zero is allowed, and then any NEW whose interval lies wholly above 1 counts as slower; with 5
  // the low end must be above 1.05. The value is kept as text.
  compare
      .add_option(kFailIfSlower, into.failIfSlower,
                  "End with status 1 when some NEW is slower than BASE by more than PCT percent "
                  "at 95% confidence (the interval's low end above 1 + PCT/100).")
      ->type_name("PCT")
      ->check(Worded(
          Decimal(0, kMaxSlowerPercent),
          [](const std::string& v) {
            return kFailIfSlower + " takes a percentage from 0 to " +
                   std::to_string(static_cast<long long>(kMaxSlowerPercent)) + ", not " +
                   Quoted(v) + ".";
          },
          into, Command::Compare));
  AddLabels(compare, into.compareLabels,
            "The name of the next input, in order (BASE first): repeat it for each; an input "
            "without one is named by its path, or by the host it ran on where the path tells "
            "nothing (standard input, <(...)).");
  // Takes however many files are given, none included; nothing here enforces the least number that
  // a comparison needs.
  compare.add_option("files", into.compareFiles)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void AddPlotHelp(CLI::App& plot) {
  plot.formatter(std::make_shared<HelpFormat>(
      std::vector<std::string>{"tailbench plot [options] RUNS.json... -o FILE"}, "Arguments",
      std::vector<HelpEntry>{{"RUNS.json...", "Outputs of tailbench --format json."}}));
  // Nothing ties this text to the code that draws, so a change to the picture, its caption or the
  // exit statuses has to be made here as well.
  plot.footer(
      "Draws the runs of one or more outputs of tailbench --format json (files, pipes, or - for "
      "standard input): for each file, action "
      "and kind (warm or cold), a box from the first to the third quartile with the median and "
      "whiskers to the furthest runs within 1.5 interquartile ranges, and every run as a dot (an "
      "even sample across the sorted times where a row has more than it can show); warm-up runs "
      "are "
      "hollow grey dots. The axis is in microseconds, logarithmic when the runs spread widely. "
      "The caption gives the runs, the data file's size and the comparisons (with two files, the "
      "second against the first, as tailbench compare says it), and for every file after the "
      "first what differs where its runs were made. Outputs of a sweep (--tail-size with a list "
      "or a range) are drawn as time per read against tail size instead, both on logarithmic "
      "scales: each method's medians with their interquartile spread and its fitted cost line, "
      "and below them the ratio of the two methods at each size with its 95% band and the "
      "crossover where the sweep found one; the caption gives each fit and what the sweep said "
      "of the crossover. The same input gives the same bytes. A regular file is replaced whole; a "
      "FIFO or a device is written to; a link in a "
      "sticky folder others may write to is followed only when it is yours or the folder "
      "owner's.\n"
      "Exit status: 0 drawn, 1 the picture could not be written (no file is left) or an input "
      "has nothing to draw, 2 a usage error or input that cannot be read.");
}

// Takes no table of noted choices, since none of these options picks from a list of names.
void SetUpPlot(CLI::App& plot, Parsed& into, bool help) {
  if (help) AddPlotHelp(plot);
  plot.set_version_flag("-v,--version", VersionText(),
                        "Print the program's name and version and exit.");
  // Not marked as required, so a command line without it gets through the parse with an empty
  // output. The ending of the name is not checked here either.
  plot.add_option(kOutput, into.plot.output,
                  "The picture to write: FILE.svg or FILE.png, or - for standard output; "
                  "standard output, a FIFO or a device not named .png gets SVG.")
      ->type_name("FILE");
  AddLabels(plot, into.plot.labels,
            "The name of the next input's rows, in order: repeat it for each; an input without "
            "one is named by its path, or by the host it ran on where the path tells nothing "
            "(standard input, <(...)).");
  plot.add_option("files", into.plot.files)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

// Its data file option fills the same field as the measuring one, so the code after the parse
// finds the path in one place. The check is worded for Command::Clean, which makes an empty path a
// usage error of this command.
void SetUpClean(CLI::App& clean, Parsed& into, bool help) {
  if (help) {
    clean.formatter(std::make_shared<HelpFormat>(
        std::vector<std::string>{"tailbench clean [options]"}, "", std::vector<HelpEntry>{}));
    clean.footer(
        "Exit status: 0 removed or there was none, 1 it could not be removed, 2 a usage "
        "error.");
  }
  clean.set_version_flag("-v,--version", VersionText(),
                         "Print the program's name and version and exit.");
  clean
      .add_option(kDataFile, into.options.dataFile,
                  "The data file to remove, instead of the one named below.")
      ->type_name("PATH")
      ->check(Worded([](std::string& v) { return !v.empty(); },
                     [](const std::string&) { return kDataFile + " needs a path."; }, into,
                     Command::Clean));
}

// How many ways the action table reads, in words: "two ways".
std::string WaysOfReading() {
  constexpr std::array<std::string_view, 10> kCounts = {"no",   "one", "two",   "three", "four",
                                                        "five", "six", "seven", "eight", "nine"};
  const auto actions = session::Actions();
  // Counted from the action table, so the description follows when an action is added.
  const auto ways = static_cast<std::size_t>(std::count_if(
      actions.begin(), actions.end(), [](const session::ActionInfo& a) { return a.read; }));
  // Two gives "two ways" and one "one way"; from ten on, past the end of the word list, the number
  // is written in digits.
  return (ways < kCounts.size() ? std::string(kCounts[ways]) : std::to_string(ways)) +
         (ways == 1 ? " way" : " ways");
}

void AddMeasuringHelp(CLI::App& app) {
  app.description("Reads the last mebibyte of a 50-MiB text file into a list of lines, " +
                  WaysOfReading() +
                  ", and shows how long each took and how much the heap grew. Without an "
                  "action it opens the window; with actions it runs them in order and prints "
                  "one result a run.");
  // The rows of the help's action list, and the names in its usage line below, come from the same
  // table that the positional argument is checked against.
  std::vector<HelpEntry> actions;
  for (const session::ActionInfo& a : session::Actions())
    actions.push_back({std::string(a.name), std::string(a.help)});
  app.formatter(std::make_shared<HelpFormat>(
      std::vector<std::string>{
          "tailbench [options] [" + JoinedNames(session::Actions(), "|") + "]...",
          "tailbench compare [options] BASE.json NEW.json...",
          "tailbench plot [options] RUNS.json... -o FILE", "tailbench clean [options]"},
      "Actions", std::move(actions)));
}

}  // namespace

// The sentences are made by the report's own VerdictSentence, with BASE and NEW as the names, so
// the help quotes the wording of the report and not a copy that could drift from it.
std::string CompareVerdicts() {
  std::vector<std::string> quoted;
  for (const stats::Verdict verdict :
       {stats::Verdict::BFaster, stats::Verdict::AFaster, stats::Verdict::NoDifference})
    quoted.push_back('"' + report::VerdictSentence(verdict, "BASE", "NEW", stats::kConfidence) +
                     '"');
  return Listed(quoted);
}

// A null pointer stands for help, where every option and command is wanted.
Syntax::Scope Syntax::Scope::ForHelp() { return Scope(nullptr); }

// Keeps the address of Arguments and no copy, so they must stay alive and unchanged while the
// scope is used.
Syntax::Scope Syntax::Scope::ForParse(const std::vector<std::string>& arguments) {
  return Scope(&arguments);
}

// Matches "--repeat" and "--repeat=5" but not a longer name that merely begins the same way. It
// looks at every argument, even one that is another option's value; such a match only builds an
// option that goes unused. Name must be a single spelling.
bool Syntax::Scope::Has(std::string_view name) const {
  if (!arguments_) return true;
  return std::any_of(arguments_->begin(), arguments_->end(), [&](std::string_view argument) {
    return argument.starts_with(name) &&
           (argument.size() == name.size() || argument[name.size()] == '=');
  });
}

// The order matters. The defaults go into Into first, so that a parse overwrites them. The policy
// for repeated values is set before any option or command is added, because CLI11 copies it into
// each as it is made and a later change would not reach them.
Syntax::Syntax(Parsed& into, const Scope& scope) : app("", "tailbench") {
  // The first entry of each table is the default, so reordering a table changes what a bare
  // command line does.
  into.format = report::Formats().front().name;
  into.order = Orders().front().name;
  into.compareFormat = report::Formats().front().name;
  if (scope.Help()) AddMeasuringHelp(app);
  // A value given twice counts the last time, so a script may add to a command line.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // CLI11 passes the help flag on to subcommands made afterwards, so it is set before them. The
  // version flag is not passed on, which is why each command adds its own.
  app.set_help_flag("-h,--help", "Print this help and exit.");
  app.set_version_flag("-v,--version", VersionText(),
                       "Print the program's name and version and exit.");
  // The names are noted for help alone; during a parse the pointer is null and ChoicesOf finds
  // nothing.
  ChoiceNames* noted = scope.Help() ? &choices_ : nullptr;
  AddMeasuringOptions(app, into, scope, noted);
  // At most one command may be given, and none at all means measuring.
  app.require_subcommand(0, 1);
  // A command that the arguments do not mention is not built and its pointer stays null. The app
  // owns the subcommand; the member only points to it.
  if (const std::string name(NameOf(Command::Compare)); scope.Has(name)) {
    compare_ = app.add_subcommand(
        name, "Compare saved outputs with the first: is each NEW faster than BASE?");
    SetUpCompare(*compare_, into, scope.Help(), noted);
    compare_->group("Commands");
  }
  if (const std::string name(NameOf(Command::Plot)); scope.Has(name)) {
    plot_ = app.add_subcommand(
        name, "Draw saved runs as a picture, SVG or PNG by the output's extension.");
    SetUpPlot(*plot_, into, scope.Help());
    plot_->group("Commands");
  }
  if (const std::string name(NameOf(Command::Clean)); scope.Has(name)) {
    clean_ = app.add_subcommand(name, "Remove the data file (50 MiB) the window and make write.");
    SetUpClean(*clean_, into, scope.Help());
    clean_->group("Commands");
  }
}

// Null for an option that does not choose from a table, and for every option of a Syntax built for
// a parse.
const std::vector<std::string>* Syntax::ChoicesOf(const CLI::Option& option) const {
  const auto found = choices_.find(&option);
  return found == choices_.end() ? nullptr : &found->second;
}

// Shares the lookup of the const overload. Casting const away is sound because this overload is
// called only on a Syntax that is not const itself.
CLI::App& Syntax::Of(Command command) {
  return const_cast<CLI::App&>(std::as_const(*this).Of(command));
}

// The command must have been built: its pointer is dereferenced without a test. A scope for help
// builds them all, while one for a parse builds only those that the arguments mention.
const CLI::App& Syntax::Of(Command command) const {
  switch (command) {
    case Command::Compare:
      return *compare_;
    case Command::Plot:
      return *plot_;
    case Command::Clean:
      return *clean_;
    case Command::Measure:
      break;
  }
  return app;
}

// Meaningful only after the app has parsed. Each pointer is tested first, since a command that was
// not mentioned does not exist; with none parsed, the answer is Measure.
Command Syntax::Chosen() const {
  if (compare_ && compare_->parsed()) return Command::Compare;
  if (clean_ && clean_->parsed()) return Command::Clean;
  return plot_ && plot_->parsed() ? Command::Plot : Command::Measure;
}

// Looks among the options of the top-level app, not those of the commands, and finds only what the
// scope built. "--repeat=5" is no option's name and gives false, which suits an argument that
// already holds its value. The positional can be found by its plain name "action", so it is ruled
// out.
bool Syntax::TakesValue(std::string_view argument) const {
  const CLI::Option* option = app.get_option_no_throw(std::string(argument));
  return option && option->get_type_size() != 0 && !option->get_positional();
}

// Measure is left out on purpose: its name is empty, and an empty argument would otherwise pass
// for a command.
bool Syntax::NamesCommand(std::string_view argument) const {
  return argument == NameOf(Command::Compare) || argument == NameOf(Command::Plot) ||
         argument == NameOf(Command::Clean);
}

}  // namespace cli
