#include "Options.h"

#include <algorithm>
#include <tuple>

#include "Choices.h"
#include "Sizes.h"
#include "Syntax.h"
#include "WindowOptions.h"

namespace cli {
namespace {

// Command says whose usage was wrong. Callers pass false for hint where the message itself already
// tells the user what goes where.
Request UsageError(Command command, std::string error, bool hint = true) {
  Request request;
  request.kind = Request::Kind::UsageError;
  request.command = command;
  request.error = std::move(error);
  request.hint = hint;
  return request;
}

// An option and its values as they would be typed again.
std::string Typed(const CLI::Option& option) {
  std::string typed = option.get_lnames().empty() ? "-" + option.get_snames().front()
                                                  : "--" + option.get_lnames().front();
  // CLI11 stores a result for a flag too, though the user typed no value, so the results are added
  // just for options that take one.
  if (option.get_type_size() != 0)
    for (const std::string& value : option.results()) typed += " " + value;
  return typed;
}

// The options of Syntax's measuring command line that were given.
std::vector<const CLI::Option*> GivenOptions(const CLI::App& app) {
  return app.get_options([](const CLI::Option* o) { return o->nonpositional() && o->count() > 0; });
}

// Options given before a command belong to it, or to a measuring run: one
// line says where they go.
std::optional<Request> Misplaced(const Syntax& syntax, Command chosen, const Parsed& into) {
  // Works on what CLI11 stored for the top-level app, so it has to run after parsing and for a
  // named command. No options and no actions there means nothing is misplaced.
  const std::vector<const CLI::Option*> given = GivenOptions(syntax.app);
  if (given.empty() && into.actions.empty()) return std::nullopt;
  const std::string command(NameOf(chosen));
  // No option was given, so it was an action that came before the command.
  if (given.empty()) {
    const std::string what =
        chosen == Command::Clean ? " removes the data file they use." : " works on saved outputs.";
    return UsageError(Command::Measure, "an action and " + command +
                                            " do not go together: tailbench " + command + what);
  }
  const CLI::Option& option = *given.front();
  const CLI::App& sub = syntax.Of(chosen);
  // A null here means the command has no such option, so moving it behind the command would not
  // help and the message names the actions instead.
  if (!sub.get_option_no_throw(option.get_name())) {
    return UsageError(Command::Measure,
                      option.get_name() + " goes with an action (" +
                          Listed(NamesOf(session::Actions())) + "), not with " + command + ".",
                      false);
  }
  // Rebuilds the line with the option moved: "tailbench OPTION VALUE COMMAND FILE" becomes
  // "tailbench COMMAND OPTION VALUE FILE". Options already given to the command follow the moved
  // one, and positional values come last.
  std::string line = "tailbench " + command + " " + Typed(option);
  for (const CLI::Option* o : GivenOptions(sub)) line += " " + Typed(*o);
  for (const CLI::Option* o :
       sub.get_options([](const CLI::Option* o) { return o->get_positional(); }))
    for (const std::string& value : o->results()) line += " " + value;
  return UsageError(Command::Measure, option.get_name() + " goes after " + command + ": " + line,
                    false);
}

// An option that this Syntax does not hold counts as not given.
bool Given(const Syntax& syntax, const std::string& name) {
  const CLI::Option* option = syntax.app.get_option_no_throw(name);
  return option && option->count() > 0;
}

// With make true, asks for a make action; with false, for an action other than make. A plan with
// both kinds answers true to both, an empty plan false to both.
bool Has(const session::Plan& plan, bool make) {
  return std::any_of(plan.actions.begin(), plan.actions.end(),
                     [&](session::Action a) { return (a == session::Action::Make) == make; });
}

std::string ReadActionOnly(const std::string& option) {
  return option + " goes with a read action (" + session::ReadActionNamesInWords() + ").";
}

std::string MakeOnly(const std::string& option) {
  return option + " goes with make, which writes the data file.";
}

// The sizes given, into the plan; a size for an action the plan does not
// run is a usage error, since it would change nothing.
std::optional<std::string> TakeSizes(const Syntax& syntax, const Parsed& into,
                                     session::Plan& plan) {
  if (Given(syntax, kTailSize)) {
    if (!Has(plan, false)) return ReadActionOnly(kTailSize);
    plan.tails = std::get<std::vector<std::int64_t>>(TailSizesNamed(into.tailSize));
  }
  for (const auto& [name, value, field] :
       {std::tuple{kFileSize, &into.fileSize, &plan.fileSize},
        std::tuple{kLineLength, &into.lineLength, &plan.lineLength}}) {
    if (!Given(syntax, name)) continue;
    if (!Has(plan, true)) return MakeOnly(name);
    *field = *SizeNamed(*value, 0, textutil::kMaxFileSize);
  }
  return std::nullopt;
}

// Repeated runs go in rounds of one run of each action, summed up and
// compared by action: a read action named twice would be two series of one
// name, compared with itself. Run once, it may be named again (a read
// before and after a make).
std::optional<Request> Repeated(const session::Plan& plan) {
  if (plan.repeat <= 1 && !plan.duration) return std::nullopt;
  const std::vector<session::Action>& actions = plan.actions;
  for (auto a = actions.begin(); a != actions.end(); ++a) {
    if (*a == session::Action::Make || std::find(a + 1, actions.end(), *a) == actions.end())
      continue;
    const std::string name(session::NameOf(*a));
    return UsageError(Command::Measure, name +
                                            " is given twice: repeated runs go in rounds of "
                                            "one run of each action; name it once.");
  }
  return std::nullopt;
}

Request MeasuringRequest(const Syntax& syntax, Parsed& into, const WindowOptionsFound& window) {
  Request request;
  request.options = std::move(into.options);
  session::Plan& plan = request.options.plan;
  for (const std::string& name : into.actions) plan.actions.push_back(*session::ActionNamed(name));
  plan.order = ChoiceNamed(Orders(), into.order).order;
  plan.summed = request.options.summaryOnly;
  request.options.format = *report::FormatNamed(into.format);
  if (const CLI::Option* duration = syntax.app.get_option_no_throw(kDuration);
      duration && duration->count() > 0)
    plan.duration = into.duration;
  if (std::optional<Request> repeated = Repeated(plan)) return *repeated;
  if (!plan.actions.empty()) {
    request.kind = Request::Kind::Run;
    if (const auto wrong = TakeSizes(syntax, into, plan))
      return UsageError(Command::Measure, *wrong);
    if (!window.options.empty()) {
      return UsageError(Command::Measure, window.options.front() +
                                              " is an option of the window, which opens only "
                                              "without an action.");
    }
    return request;
  }
  for (const CLI::Option* option : GivenOptions(syntax.app)) {
    if (option->get_name() == kDataFile) continue;
    // A size goes with the actions that use it, as TakeSizes says.
    if (option->get_name() == kTailSize)
      return UsageError(Command::Measure, ReadActionOnly(kTailSize));
    if (option->get_name() == kFileSize || option->get_name() == kLineLength)
      return UsageError(Command::Measure, MakeOnly(option->get_name()));
    return UsageError(Command::Measure, option->get_name() + " goes with an action (" +
                                            Listed(NamesOf(session::Actions())) + ").");
  }
  request.kind = Request::Kind::Window;
  request.displayNamed = window.displayNamed;
  return request;
}

// What is wrong with the inputs of Command and their labels, if anything.
std::optional<Request> BadInputs(Command command, const std::vector<std::string>& files,
                                 const std::vector<std::string>& labels) {
  if (std::count(files.begin(), files.end(), "-") > 1)
    return UsageError(command, "standard input (-) can be read only once");
  if (labels.size() > files.size()) {
    return UsageError(command, std::to_string(labels.size()) + " labels for " +
                                   std::to_string(files.size()) +
                                   (files.size() == 1 ? " input" : " inputs") +
                                   "; give at most one --label an input");
  }
  for (auto label = labels.begin(); label != labels.end(); ++label) {
    if (label->empty()) return UsageError(command, kLabel + " needs a name.");
    // Two inputs of one name would be compared as the same against the same.
    if (std::find(labels.begin(), label, *label) != label)
      return UsageError(
          command, kLabel + " " + *label + " is given twice; give each input a name of its own");
  }
  return std::nullopt;
}

Request CompareRequest(Parsed& into) {
  if (into.compareFiles.size() < 2)
    return UsageError(Command::Compare, "needs two files or more, BASE.json and NEW.json...");
  if (auto bad = BadInputs(Command::Compare, into.compareFiles, into.compareLabels)) return *bad;
  Request request;
  request.kind = Request::Kind::Compare;
  request.compare.format = *report::FormatNamed(into.compareFormat);
  request.compare.files = std::move(into.compareFiles);
  request.compare.labels = std::move(into.compareLabels);
  if (into.failIfSlower >= 0) request.compare.failIfSlowerPercent = into.failIfSlower;
  return request;
}

Request PlotRequest(Parsed& into) {
  if (into.plot.files.empty())
    return UsageError(Command::Plot, "needs at least one saved output, RUNS.json");
  if (into.plot.output.empty())
    return UsageError(Command::Plot, "needs the picture to write, -o FILE");
  if (auto bad = BadInputs(Command::Plot, into.plot.files, into.plot.labels)) return *bad;
  Request request;
  request.kind = Request::Kind::Plot;
  request.plot = std::move(into.plot);
  return request;
}

// An option that takes a value, given last with none after it: said in the
// program's words, with the value it wants.
std::optional<Request> MissingValue(Syntax& syntax, const std::vector<std::string>& arguments) {
  if (arguments.empty() || std::find(arguments.begin(), arguments.end(), "--") != arguments.end())
    return std::nullopt;
  const std::string& last = arguments.back();
  if (last.size() < 2 || last[0] != '-' || last.find('=') != std::string::npos) return std::nullopt;
  const auto named = std::find_if(arguments.begin(), arguments.end(),
                                  [&](const std::string& a) { return syntax.NamesCommand(a); });
  Command command = Command::Measure;
  if (named != arguments.end())
    for (const Command each : {Command::Compare, Command::Plot, Command::Clean})
      if (*named == NameOf(each)) command = each;
  const CLI::Option* option = syntax.Of(command).get_option_no_throw(last);
  if (!option || option->get_items_expected_min() == 0) return std::nullopt;
  return UsageError(command, last + " needs a value: " + option->get_type_name() + ".");
}

Request CleanRequest(Parsed& into) {
  Request request;
  request.kind = Request::Kind::Clean;
  request.command = Command::Clean;
  request.options.dataFile = std::move(into.options.dataFile);
  return request;
}

}  // namespace

namespace {

// Argument as a POSIX shell takes it back: bare when it holds nothing the
// shell would read otherwise, else in single quotes.
std::string ShellQuoted(const std::string& argument) {
  constexpr std::string_view kBare =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=.,/:@%";
  if (!argument.empty() && argument.find_first_not_of(kBare) == std::string::npos) return argument;
  std::string quoted = "'";
  for (const char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Argument as a Windows program's parser (CommandLineToArgvW's rules) takes
// it back from a cmd.exe line: bare when it holds no blank, no quote and
// nothing cmd.exe would act on, else in double quotes, where a quote is
// escaped with a backslash and the backslashes before a quote (and before
// the closing one) are doubled; a backslash elsewhere stays as it is, so a
// path reads as typed.
std::string WindowsQuoted(const std::string& argument) {
  constexpr std::string_view kSpecial = " \t\n\v\"&|<>^";
  if (!argument.empty() && argument.find_first_of(kSpecial) == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

Request ParseArguments(std::vector<std::string> arguments);

}  // namespace

std::string GivenArguments(const std::vector<std::string>& arguments, Quoting quoting) {
  std::string given;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) given += ' ';
    given += quoting == Quoting::Windows ? WindowsQuoted(arguments[i]) : ShellQuoted(arguments[i]);
  }
  return given;
}

Request Parse(std::vector<std::string> arguments) {
  const std::string given = GivenArguments(arguments);
  Request request = ParseArguments(std::move(arguments));
  if (request.kind == Request::Kind::Run) request.options.given = given;
  return request;
}

namespace {

Request ParseArguments(std::vector<std::string> arguments) {
  if (!arguments.empty()) arguments.erase(arguments.begin());
  // "--data-file=" with nothing after it names no path; the parser would take
  // the next argument for one.
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument == kDataFile + "=")
      return UsageError(Command::Measure, kDataFile + " needs a path.");
  }
  Parsed into;
  Syntax syntax(into, Syntax::Scope::ForParse(arguments));
  const WindowOptionsFound window = TakeOutWindowOptions(
      arguments, [&](std::string_view a) { return syntax.TakesValue(a); },
      [&](std::string_view a) { return a == "--" || syntax.NamesCommand(a); });
  if (std::optional<Request> missing = MissingValue(syntax, arguments)) return *missing;
  std::reverse(arguments.begin(), arguments.end());  // CLI11 takes them from the back
  Request request;
  try {
    syntax.app.parse(arguments);
  } catch (const CLI::CallForHelp&) {
    request.kind = Request::Kind::Help;
    request.command = syntax.Chosen();
    return request;
  } catch (const CLI::CallForVersion&) {
    request.kind = Request::Kind::Version;
    return request;
  } catch (const CLI::ParseError& error) {
    if (!into.said.empty()) return UsageError(into.saidOf, into.said);
    // The one pair the program words itself; any other exclusion in CLI11's words.
    const auto gave = [&](const std::string& name) {
      const CLI::Option* option = syntax.app.get_option_no_throw(name);
      return option && option->count() > 0;
    };
    if (dynamic_cast<const CLI::ExcludesError*>(&error) && gave(kDuration) && gave(kRepeat))
      return UsageError(Command::Measure, kDuration + " and " + kRepeat + " exclude each other.");
    return UsageError(syntax.Chosen(), error.what());
  }
  const Command chosen = syntax.Chosen();
  if (chosen == Command::Measure) return MeasuringRequest(syntax, into, window);
  if (std::optional<Request> misplaced = Misplaced(syntax, chosen, into)) return *misplaced;
  if (!window.options.empty()) {
    return UsageError(chosen, window.options.front() + " is an option of the window, not of " +
                                  std::string(NameOf(chosen)) + ".");
  }
  if (chosen == Command::Clean) return CleanRequest(into);
  return chosen == Command::Compare ? CompareRequest(into) : PlotRequest(into);
}

}  // namespace

std::string_view NameOf(Command command) {
  switch (command) {
    case Command::Compare:
      return "compare";
    case Command::Plot:
      return "plot";
    case Command::Clean:
      return "clean";
    // With no default label, a compiler that warns about unhandled enumerators can point here when
    // a command is added.
    case Command::Measure:
      break;
  }
  return {};
}

// Nothing is parsed here: the Parsed just gives the Syntax something to bind to. Measure's footer
// is replaced by the data file line, while Clean's keeps its text and gets the line below it.
std::string HelpText(Command command, std::string_view dataFile) {
  Parsed into;
  Syntax syntax(into, Syntax::Scope::ForHelp());
  CLI::App& app = syntax.Of(command);
  const std::string named = "Data file: " + std::string(dataFile);
  if (command == Command::Measure) app.footer(named);
  if (command == Command::Clean) app.footer(app.get_footer() + "\n" + named);
  return app.help();
}

// Must name the same commands as the footers set in HelpText.
bool NamesDataFile(Command command) {
  return command == Command::Measure || command == Command::Clean;
}

// The macro has to be a string literal, since it is joined to the name at compile time.
std::string VersionText() { return "tailbench " TAILBENCH_VERSION; }

}  // namespace cli
