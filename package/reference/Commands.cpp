/*
 * Turns the CLI11 parser into plain Command values for the page and completion writers to walk.
 * ReadCommands reads the root app first, then its subcommands, through the two Read overloads.
 * Names, help, choices and exclusions are copied into strings, so the result outlives the parser.
 */
#include "Commands.h"

#include "Actions.h"
#include "Syntax.h"

namespace reference {
namespace {

Option Read(const CLI::Option& option, const cli::Syntax& syntax, const CLI::App& app) {
  Option read;
  for (const std::string& name : option.get_snames()) read.names.push_back("-" + name);
  for (const std::string& name : option.get_lnames()) read.names.push_back("--" + name);
  // A flag has type size 0; its value stays empty, which the writers take as the sign of a flag.
  if (option.get_type_size() != 0) read.value = option.get_type_name();
  read.help = option.get_description();
  if (const std::vector<std::string>* choices = syntax.ChoicesOf(option)) read.choices = *choices;
  // CLI11 keeps an exclusion on the option that asked for it only.
  for (const CLI::Option* other : app.get_options()) {
    if (other == &option) continue;
    // Looked up both ways: if only --a excludes --b, the entry of --b still lists --a.
    if (option.get_excludes().count(const_cast<CLI::Option*>(other)) ||
        other->get_excludes().count(const_cast<CLI::Option*>(&option)))
      read.excludes.push_back("--" + other->get_lnames().front());
  }
  read.ends = &option == app.get_help_ptr() || &option == app.get_version_ptr();
  return read;
}

Command Read(const CLI::App& app, const cli::Syntax& syntax) {
  Command command;
  // The root has no parent; its empty name marks the measuring run for the writers.
  command.name = app.get_parent() ? app.get_name() : "";
  command.help = app.get_description();
  for (const CLI::Option* option : app.get_options()) {
    if (!option->get_positional()) {
      command.options.push_back(Read(*option, syntax, app));
    } else if (const std::vector<std::string>* names = syntax.ChoicesOf(*option)) {
      for (const std::string& name : *names)
        command.actions.push_back(
            {name, std::string(session::InfoOf(*session::ActionNamed(name)).help)});
    } else {
      command.takesFiles = true;
    }
  }
  return command;
}

}  // namespace

std::vector<Command> ReadCommands() {
  cli::Parsed parsed;
  const cli::Syntax syntax(parsed, cli::Syntax::Scope::ForHelp());
  std::vector<Command> commands{Read(syntax.app, syntax)};
  for (const CLI::App* sub : syntax.app.get_subcommands({})) commands.push_back(Read(*sub, syntax));
  return commands;
}

std::string FirstSentence(const std::string& text) {
  // "Runs once. Then stops." gives "Runs once"; without ". " inside, just a final full stop is
  // dropped.
  std::size_t end = text.find(". ");
  if (end == std::string::npos) end = text.size() - (text.ends_with('.') ? 1 : 0);
  return text.substr(0, end);
}

}  // namespace reference
