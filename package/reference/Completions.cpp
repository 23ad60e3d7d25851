/*
 * Builds the completion scripts of three shells as strings, each from one walk or more over the
 * command list. The public functions at the end write the fixed shell code and fill it with pieces
 * from their own shell's helpers; joining and quoting are shared. The list must start with the
 * measuring run, whose name is empty: loops over the named commands start at index 1, and the bash
 * and zsh helpers recognise the run by that empty name.
 */
#include "Completions.h"

namespace reference {
namespace {

// Starts in the middle of a line: the caller puts "# bash", "# zsh" or "# fish" before it, which
// makes the first line a comment too.
const char* const kHeading =
    " completion for tailbench, written at build time from the program's own\n"
    "# options, actions and formats, and those of its commands.\n";

std::string Joined(const std::vector<std::string>& words, const std::string& separator = " ") {
  std::string joined;
  // The separator goes in once something has been written, so an empty list gives an empty string
  // and {"a", "b"} with "|" gives a|b.
  for (const std::string& word : words) joined += (joined.empty() ? "" : separator) + word;
  return joined;
}

std::vector<std::string> Names(const std::vector<Named>& named) {
  std::vector<std::string> names;
  for (const Named& n : named) names.push_back(n.name);
  return names;
}

std::vector<std::string> CommandNames(const std::vector<Command>& commands) {
  std::vector<std::string> names;
  // Index 0 is the measuring run, which has no name to type.
  for (std::size_t i = 1; i < commands.size(); ++i) names.push_back(commands[i].name);
  return names;
}

// Text inside single quotes, for bash, zsh and fish alike: each quote ends
// the quoted text, is given escaped, and starts it again.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// --- bash

std::string BashValues(const Command& command) {
  // Writes the case arms that complete an option's value. They match $command:$prev, so --format
  // of a command compare is the key compare:--format, and an option of the measuring run starts
  // with the bare colon.
  std::string cases;
  // Path options share one arm and free values another; an option with choices needs an arm of its
  // own, because its word list differs.
  std::vector<std::string> paths, free;
  for (const Option& option : command.options) {
    if (option.value.empty()) continue;
    std::vector<std::string> keys;
    for (const std::string& name : option.names) keys.push_back(command.name + ":" + name);
    if (option.TakesPath()) {
      paths.insert(paths.end(), keys.begin(), keys.end());
    } else if (!option.choices.empty()) {
      cases += "    " + Joined(keys, " | ") + ")\n      COMPREPLY=($(compgen -W " +
               Quoted(Joined(option.choices)) + " -- \"$cur\"))\n      return\n      ;;\n";
    } else {
      free.insert(free.end(), keys.begin(), keys.end());
    }
  }
  // An arm without a pattern is a syntax error in bash, so an empty group writes nothing.
  if (!paths.empty())
    cases += "    " + Joined(paths, " | ") +
             ")\n      compopt -o filenames 2>/dev/null\n      COMPREPLY=($(compgen -f -- "
             "\"$cur\"))\n      return\n      ;;\n";
  // Offers nothing, but still returns: otherwise the script would go on to suggest actions where a
  // value such as a number belongs.
  if (!free.empty())
    cases += "    " + Joined(free, " | ") + ")\n      COMPREPLY=()\n      return\n      ;;\n";
  return cases;
}

std::string BashOptions(const Command& command) {
  std::vector<std::string> names;
  for (const Option& option : command.options)
    names.insert(names.end(), option.names.begin(), option.names.end());
  // Quoting turns the measuring run's empty name into '', a pattern that matches an empty
  // $command.
  return "    " + Quoted(command.name) + ") options=" + Quoted(Joined(names)) + " ;;\n";
}

std::string BashTaken(const Command& command, const std::vector<Command>& commands) {
  std::string taken = "    " + Quoted(command.name) + ")\n";
  if (command.name.empty()) {
    // A command counts as one only as the first word, so commands are offered there and just the
    // actions after it.
    taken += "      if ((COMP_CWORD == 1)); then\n        COMPREPLY=($(compgen -W " +
             Quoted(Joined(Names(command.actions)) + " " + Joined(CommandNames(commands))) +
             " -- \"$cur\"))\n      else\n        COMPREPLY=($(compgen -W " +
             Quoted(Joined(Names(command.actions))) + " -- \"$cur\"))\n      fi\n";
  } else if (command.takesFiles) {
    taken += "      _tailbench_saved_runs \"$cur\"\n";
  } else {
    taken += "      COMPREPLY=()\n";
  }
  return taken + "      ;;\n";
}

// --- zsh

std::string ZshDescribed(const std::vector<Named>& named) {
  // Gives the ((name\:"help" ...)) form of _arguments. The colon is escaped because _arguments
  // splits its specs at colons, and the double quotes keep a help text of several words together.
  // The caller adds the outer single quotes.
  std::string described;
  for (const Named& n : named) {
    std::string help;
    for (const char c : n.help) help += c == '"' ? std::string("\\\"") : std::string(1, c);
    described += (described.empty() ? "" : " ") + n.name + "\\:\"" + help + "\"";
  }
  return "((" + described + "))";
}

std::string ZshHelp(const std::string& help) {
  std::string out;
  for (const char c : FirstSentence(help)) {
    // The text goes between square brackets, so a bare ] would end it early: "size [N]" becomes
    // size \[N\].
    if (c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string ZshOption(const Option& option) {
  // In _arguments, "(- *)" stops offering other options and arguments once this option is given,
  // as help and version need.
  std::string excluded = option.ends ? "(- *)" : "";
  if (!option.ends && !option.excludes.empty()) excluded = "(" + Joined(option.excludes) + ")";
  std::string names;
  if (option.names.size() == 1) {
    // With one name, exclusions and name fit in one quoted word. For --repeat taking N the result
    // is '--repeat=''[help]:N:', two quoted parts that the shell joins.
    names = Quoted(excluded + option.names[0] + (option.value.empty() ? "" : "="));
  } else {
    // The braces stay outside the quotes so that zsh expands them:
    // {-o,--output}='[help]:FILE:_files' becomes one spec for each name, with the same exclusions
    // and description.
    names = (excluded.empty() ? "" : Quoted(excluded)) + "{" + Joined(option.names, ",") +
            (option.value.empty() ? "" : "=") + "}";
  }
  std::string described = "[" + ZshHelp(option.help) + "]";
  if (!option.value.empty()) {
    described += ":" + option.value + ":";
    if (option.TakesPath()) described += "_files";
    if (!option.choices.empty()) described += "(" + Joined(option.choices) + ")";
  }
  return names + Quoted(described);
}

std::string ZshFunction(const Command& command, const std::vector<Command>& commands) {
  std::vector<std::string> specs;
  for (const Option& option : command.options) specs.push_back(ZshOption(option));
  if (command.name.empty()) {
    std::vector<Named> first = command.actions;
    for (std::size_t i = 1; i < commands.size(); ++i)
      first.push_back({commands[i].name, FirstSentence(commands[i].help)});
    // The spec for position 1 takes precedence over the "*" spec, so commands are suggested as the
    // first argument and not later.
    specs.push_back(Quoted("1:action:" + ZshDescribed(first)));
    specs.push_back(Quoted("*:action:" + ZshDescribed(command.actions)));
  } else if (command.takesFiles) {
    // The qualifier (-.) keeps regular files and follows symbolic links to them.
    specs.push_back("'*:saved runs:_files -g \"*.json(-.)\"'");
  }
  // ZshCompletion calls these functions by the same scheme, _tailbench_run or _tailbench_ and the
  // command, so both places must change together. No command may itself be called run.
  return "_tailbench_" + (command.name.empty() ? "run" : command.name) +
         "() {\n  _arguments -s \\\n    " + Joined(specs, " \\\n    ") + "\n}\n\n";
}

// --- fish

std::string FishOption(const Option& option, const std::string& condition) {
  // The condition is a variable such as $run, left unquoted so that fish expands it when the
  // script is loaded.
  std::string line = "complete -c tailbench -n " + condition;
  for (const std::string& name : option.names)
    line += (name.starts_with("--") ? " -l " + name.substr(2) : " -s " + name.substr(1));
  // -F brings file names back, which the script's general "complete -f" turns off; -x below asks
  // for a value and keeps files out.
  if (option.TakesPath()) {
    line += " -r -F";
  } else if (!option.value.empty()) {
    line += " -x";
    if (!option.choices.empty()) line += " -a " + Quoted(Joined(option.choices));
  }
  return line + " -d " + Quoted(FirstSentence(option.help)) + "\n";
}

}  // namespace

std::string BashCompletion(const std::vector<Command>& commands) {
  // The script tests in a fixed order: the value of the option before the cursor, then options if
  // the word starts with a hyphen, then actions, commands or files. The names are joined by "|"
  // for the @(...) pattern that recognises a command, tested only from the second word on, so a
  // command still being typed counts as the measuring run.
  const std::string names = Joined(CommandNames(commands), "|");
  std::string script = "# bash" + std::string(kHeading) +
                       "_tailbench_saved_runs() {\n  compopt -o filenames 2>/dev/null\n"
                       "  COMPREPLY=($(compgen -f -X '!*.json' -- \"$1\") $(compgen -d -- "
                       "\"$1\"))\n}\n\n"
                       "_tailbench() {\n"
                       "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
                       "  local command= options\n"
                       "  if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[1]} == @(" +
                       names +
                       ") ]]; then\n    command=${COMP_WORDS[1]}\n  fi\n"
                       "  case $command:$prev in\n";
  for (const Command& command : commands) script += BashValues(command);
  script += "  esac\n  if [[ $cur == -* ]]; then\n    case $command in\n";
  for (const Command& command : commands) script += BashOptions(command);
  script +=
      "    esac\n    COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n    return\n  fi\n"
      "  case $command in\n";
  for (const Command& command : commands) script += BashTaken(command, commands);
  return script + "  esac\n}\ncomplete -F _tailbench tailbench\n";
}

std::string ZshCompletion(const std::vector<Command>& commands) {
  // The #compdef tag has to be the first line, where compinit looks for it, so the heading comes
  // second.
  std::string script = "#compdef tailbench\n# zsh" + std::string(kHeading) + "\n";
  for (const Command& command : commands) script += ZshFunction(command, commands);
  // Dropping the program's name makes the command the first word, as _arguments expects: in
  // "tailbench compare x" CURRENT goes from 3 to 2.
  return script + "if (( CURRENT > 2 )) && [[ $words[2] == (" +
         Joined(CommandNames(commands), "|") +
         ") ]]; then\n  local command=$words[2]\n  shift words\n  (( CURRENT-- ))\n"
         "  _tailbench_$command\nelse\n  _tailbench_run\nfi\n";
}

std::string FishCompletion(const std::vector<Command>& commands) {
  const std::string names = Joined(CommandNames(commands));
  std::string script = "# fish" + std::string(kHeading) + "set -l run " +
                       Quoted("not __fish_seen_subcommand_from " + names) +
                       "\ncomplete -c tailbench -f\n";
  // Needs a list that is not empty.
  const Command& run = commands.front();
  for (const Option& option : run.options) script += FishOption(option, "$run");
  for (const Named& action : run.actions)
    script +=
        "complete -c tailbench -n $run -a " + action.name + " -d " + Quoted(action.help) + "\n";
  for (std::size_t i = 1; i < commands.size(); ++i)
    script += "complete -c tailbench -n __fish_use_subcommand -a " + commands[i].name + " -d " +
              Quoted(FirstSentence(commands[i].help)) + "\n";
  for (std::size_t i = 1; i < commands.size(); ++i) {
    const Command& command = commands[i];
    // The condition is kept in a fish variable named after the command, so the name must be valid
    // as one.
    script += "\nset -l " + command.name + " " +
              Quoted("__fish_seen_subcommand_from " + command.name) + "\n";
    for (const Option& option : command.options) script += FishOption(option, "$" + command.name);
    if (command.takesFiles)
      script +=
          "complete -c tailbench -n $" + command.name + " -k -a '(__fish_complete_suffix .json)'\n";
  }
  return script;
}

}  // namespace reference
