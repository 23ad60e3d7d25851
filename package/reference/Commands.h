#pragma once

#include <string>
#include <vector>

// The command line as the manual page and the completions describe it,
// read from the program's own parser and tables: every command, every
// option with its names, value, help and choices, and what each command
// takes besides options.
namespace reference {

struct Named {
  std::string name;
  std::string help;
};

struct Option {
  std::vector<std::string> names;  // "-h", "--help"
  std::string value;               // the value's name, "N"; empty for a flag
  std::string help;
  std::vector<std::string> choices;   // the names it takes; empty: any value
  std::vector<std::string> excludes;  // the long names it cannot go with
  bool ends = false;                  // help and version: nothing else counts
  bool TakesPath() const { return value == "PATH" || value == "FILE"; }
  std::string Long() const { return names.back(); }
};

struct Command {
  std::string name;  // empty for the measuring run
  std::string help;
  std::vector<Option> options;
  // Taken besides options: the actions (named, with their help), or saved
  // outputs when takesFiles.
  std::vector<Named> actions;
  bool takesFiles = false;
};

// The measuring run first, then each command in the help's order.
std::vector<Command> ReadCommands();

// The first sentence of Text, without its full stop.
std::string FirstSentence(const std::string& text);

}  // namespace reference
