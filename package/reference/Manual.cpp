#include "Manual.h"

#include <stdexcept>

#include "Syntax.h"

namespace reference {
namespace {

// Text as roff shows it: backslashes and hyphens as the characters they
// are, and nothing at a line's start that roff would take for a request.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

// Help text with each choice named in bold where its entry starts: "text
// (default), json (...)".
std::string WithChoicesInBold(std::string text, const std::vector<std::string>& choices) {
  for (const std::string& choice : choices) {
    for (std::size_t at = text.find(choice); at != std::string::npos;
         at = text.find(choice, at + 1)) {
      const bool starts = at == 0 || text[at - 1] == ' ';
      const std::size_t end = at + choice.size();
      const bool ends = end == text.size() || text[end] == ' ' || text[end] == ',';
      if (!starts || !ends) continue;
      text.replace(at, choice.size(), "\\fB" + choice + "\\fR");
      break;
    }
  }
  return text;
}

// The tag of an option's entry: its names in bold, its value in italics:
// ".BI \-\-repeat " N"", ".BR \-o ", " \-\-output " \fIFILE\fR"".
std::string Tag(const Option& option) {
  std::string names;
  for (const std::string& name : option.names)
    names += (names.empty() ? "" : " \", \" ") + Roff(name);
  const std::string value = Roff(option.value);
  if (option.names.size() == 1)
    return option.value.empty() ? ".B " + names : ".BI " + names + " \" " + value + "\"";
  return ".BR " + names + (option.value.empty() ? "" : " \" \\fI" + value + "\\fR\"");
}

std::string OptionEntry(const Option& option) {
  return ".TP\n" + Tag(option) + "\n" + WithChoicesInBold(Roff(option.help), option.choices) + "\n";
}

std::string OptionEntries(const Command& command) {
  std::string entries;
  for (const Option& option : command.options) entries += OptionEntry(option);
  return entries;
}

std::string ActionEntries(const Command& command) {
  std::string entries;
  for (const Named& action : command.actions) {
    std::string help = Roff(action.help);
    if (!help.empty()) help[0] = static_cast<char>(std::toupper(help[0]));
    entries += ".TP\n.B " + action.name + "\n" + help + ".\n";
  }
  return entries;
}

std::string ActionChoice(const Command& command) {
  std::string choice = ".RB [ ";
  for (std::size_t i = 0; i < command.actions.size(); ++i)
    choice += (i ? " | " : "") + command.actions[i].name;
  return choice + " ]...\n";
}

const Command& Named(const std::vector<Command>& commands, const std::string& name) {
  for (const Command& command : commands)
    if (command.name == name) return command;
  throw std::runtime_error("the manual page names a command the program has not: " + name);
}

// What a mark stands for; a mark on a line of its own takes the line.
std::string Filled(const std::string& mark, const std::vector<Command>& commands,
                   const std::string& version) {
  if (mark == "VERSION") return version;
  if (mark == "VERDICTS") return Roff(cli::CompareVerdicts());
  if (mark == "ACTIONS") return ActionEntries(commands.front());
  if (mark == "ACTION_CHOICE") return ActionChoice(commands.front());
  if (mark == "OPTIONS") return OptionEntries(commands.front());
  if (mark.starts_with("OPTIONS ")) return OptionEntries(Named(commands, mark.substr(8)));
  throw std::runtime_error("unknown mark in the manual page: @" + mark + "@");
}

}  // namespace

std::string ManualPage(const std::string& manualTemplate, const std::vector<Command>& commands,
                       const std::string& version) {
  std::string page;
  std::size_t at = 0;
  for (std::size_t open; (open = manualTemplate.find('@', at)) != std::string::npos;) {
    const std::size_t close = manualTemplate.find('@', open + 1);
    if (close == std::string::npos) break;
    page += manualTemplate.substr(at, open - at);
    std::string filled =
        Filled(manualTemplate.substr(open + 1, close - open - 1), commands, version);
    at = close + 1;
    // A list ends its own lines: the template's line end after the mark goes.
    if (filled.ends_with('\n') && at < manualTemplate.size() && manualTemplate[at] == '\n') ++at;
    page += filled;
  }
  return page + manualTemplate.substr(at);
}

}  // namespace reference
